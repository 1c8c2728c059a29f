// The trim records and their history file (see TrimRecords.h).
#include "app/TrimRecords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/Host.h"

// The eleven columns are in FormatTrimRecord's order; the part before ",followed_s" is the
// nine-column header that ParseTrimHistory also accepts.
const char* const TrimHistoryHeader =
    "time,kind,freed_mb,came_back_mb,baseline_mb,stall_ms,trimmed,refused,skipped,followed_s,major_faults";

namespace {

// Indexed by TTrimKind's value in both directions, so the names must stay in the enum's order.
constexpr std::array<const char*, 6> KindNames = {"quick", "deep", "auto", "interval", "hotkey", "command"};
// A history beyond this is not one the program wrote.
constexpr size_t MaxHistoryBytes = 1u << 20;

template <class T>
std::string Optional(const std::optional<T>& value) {
  // An absent value becomes an empty field, which OptionalNumber reads back as absent.
  return value ? std::to_string(*value) : std::string();
}

// Empty fields are kept, so "a,,b" gives three fields and a trailing comma gives an empty last
// one; there is no quoting, so no field may hold a comma.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

template <class T>
bool Number(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "12x", empty text and an out-of-range value all fail.
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

template <class T>
bool OptionalNumber(std::string_view text, std::optional<T>& value) {
  value.reset();
  // An empty field is a valid absent value; only a malformed one fails.
  if (text.empty()) return true;
  T number{};
  if (!Number(text, number)) return false;
  value = number;
  return true;
}

// A plausible ISO 8601 time: digits, '-', ':', 'T', '+', 'Z' only, never a separator of the CSV.
bool IsTimeStamp(std::string_view text) {
  // 19 characters hold a date and a time to the second without an offset.
  return text.size() >= 19 && text.size() <= 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || std::string_view("-:T+Z").find(c) != std::string_view::npos; });
}

std::string JoinLines(const std::vector<TTrimRecord>& records) {
  std::string text = std::string(TrimHistoryHeader) + "\n";
  for (const TTrimRecord& record : records) text += FormatTrimRecord(record) + "\n";
  return text;
}

}  // namespace

const char* TrimKindName(TTrimKind kind) { return KindNames[static_cast<size_t>(kind)]; }

std::string FormatTrimRecord(const TTrimRecord& r) {
  // Always eleven fields; a /TRIM that did not wait formats as "time,command,12,,,,3,0,1,,".
  return r.Time + "," + TrimKindName(r.Kind) + "," + std::to_string(r.FreedMB) + "," + Optional(r.CameBackMB) + "," +
         Optional(r.BaselineMB) + "," + Optional(r.StallMs) + "," + std::to_string(r.Trimmed) + "," +
         std::to_string(r.Refused) + "," + std::to_string(r.Skipped) + "," + Optional(r.FollowedSeconds) + "," +
         Optional(r.MajorFaults);
}

bool ParseTrimRecord(std::string_view line, TTrimRecord& r) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::vector<std::string_view> f = SplitFields(line);
  // The first nine fields are the history's own; the last two are kept by this program besides.
  if (f.size() != 9 && f.size() != 11) return false;
  if (!IsTimeStamp(f[0])) return false;
  const auto kind = std::find(KindNames.begin(), KindNames.end(), f[1]);
  if (kind == KindNames.end()) return false;
  r.Time = std::string(f[0]);
  r.Kind = static_cast<TTrimKind>(kind - KindNames.begin());
  // A nine-field line clears the two follow-up values rather than keeping what r held.
  return Number(f[2], r.FreedMB) && OptionalNumber(f[3], r.CameBackMB) && OptionalNumber(f[4], r.BaselineMB) &&
         OptionalNumber(f[5], r.StallMs) && Number(f[6], r.Trimmed) && Number(f[7], r.Refused) && Number(f[8], r.Skipped) &&
         (f.size() == 9 ? (r.FollowedSeconds.reset(), r.MajorFaults.reset(), true)
                        : OptionalNumber(f[9], r.FollowedSeconds) && OptionalNumber(f[10], r.MajorFaults));
}

bool ParseTrimHistory(std::string_view text, std::vector<TTrimRecord>& records) {
  records.clear();
  const size_t headerEnd = text.find('\n');
  std::string_view header = text.substr(0, headerEnd);
  if (header.ends_with('\r')) header.remove_suffix(1);
  // A history of the first nine columns alone is one too.
  const std::string_view full(TrimHistoryHeader);
  // Empty text has an empty header and fails here; text that is the header alone gives no records
  // and true.
  if (header != full && header != full.substr(0, full.find(",followed_s"))) return false;
  text.remove_prefix(headerEnd == std::string_view::npos ? text.size() : headerEnd + 1);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Blank lines, including the one after a final '\n', are skipped.
    if (line.empty()) continue;
    TTrimRecord record;
    if (!ParseTrimRecord(line, record)) return false;
    records.push_back(record);
  }
  return true;
}

std::vector<TTrimRecord> LoadTrimHistory() {
  platform::IStateFiles* files = platform::Host().StateFiles;
  std::string text;
  std::vector<TTrimRecord> records;
  if (!files) return records;
  const platform::TStateRead read = files->Read(TrimHistoryName, MaxHistoryBytes, text);
  // Missing is a history not yet begun; one too large or not a history goes aside, never lost.
  if (read == platform::TStateRead::Unusable || (read == platform::TStateRead::Ok && !ParseTrimHistory(text, records))) {
    files->SetAside(TrimHistoryName);
    // A failed parse may leave the records read before the bad line; they are dropped along with
    // the file set aside.
    records.clear();
  }
  return records;
}

bool AppendTrimRecord(const TTrimRecord& record) {
  platform::IStateFiles* files = platform::Host().StateFiles;
  if (!files) return false;
  // The file is read and rewritten whole on each append; a history set aside while loading is
  // replaced by one that holds only this record.
  std::vector<TTrimRecord> records = LoadTrimHistory();
  records.push_back(record);
  // With 1001 records, the oldest is erased and the newest 1000 remain.
  if (records.size() > MaxTrimRecords) records.erase(records.begin(), records.end() - MaxTrimRecords);
  return files->Write(TrimHistoryName, JoinLines(records));
}

std::string TrimHistoryPath() {
  platform::IStateFiles* files = platform::Host().StateFiles;
  return files ? files->PathOf(TrimHistoryName) : std::string();
}

std::string TimeStampNow() {
  const std::time_t now = std::time(nullptr);
  // Each result is copied at once, since localtime and gmtime may share one static buffer that the
  // next call overwrites.
  std::tm local = *std::localtime(&now);
  std::tm utc = *std::gmtime(&now);
  // The UTC fields read as local time, in the same daylight-saving state, lie the offset before now.
  utc.tm_isdst = local.tm_isdst;
  // Minutes east of UTC: at UTC+8 the two mktime values differ by 28800 s, which gives 480 and
  // "+08:00"; west of UTC the sign is '-'.
  const int offset = static_cast<int>(std::difftime(std::mktime(&local), std::mktime(&utc))) / 60;
  const int away = std::min(std::abs(offset), 24 * 60);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', away / 60, away % 60);
  return text;
}

std::string SizeText(uint64_t megabytes) {
  // Values below 1024 MB stay in whole MB; 2150 MB gives "2.1GB" and 1024 gives "1.0GB".
  if (megabytes < 1024) return std::to_string(megabytes) + "MB";
  char text[32];
  std::snprintf(text, sizeof text, "%.1fGB", static_cast<double>(megabytes) / 1024);
  return text;
}

std::string TrimVerdict(const std::vector<TTrimRecord>& records) {
  uint64_t freed = 0, cameBack = 0;
  int counted = 0;
  // Newest first, up to ten records that were followed; unfollowed ones are passed over and not
  // counted.
  for (auto r = records.rbegin(); r != records.rend() && counted < 10; ++r) {
    if (!r->CameBackMB) continue;
    ++counted;
    freed += r->FreedMB;
    // What came back beyond the usual, and never more than the trim freed.
    const uint64_t usual = r->BaselineMB.value_or(0);
    // Freed 50, came back 200, usual 20 adds min(50, 180) = 50.
    cameBack += std::min(r->FreedMB, *r->CameBackMB > usual ? *r->CameBackMB - usual : 0);
  }
  // No records at all, and records none of which was followed, get different sentences.
  if (counted == 0) return records.empty() ? "还没有整理记录。" : "整理后需要跟踪1分钟，之后才能判断整理是否有帮助。";
  const std::string summary = "最近" + std::to_string(counted) + "次整理共释放 " + SizeText(freed) + "，其中 " +
                              SizeText(cameBack) + " 在1分钟内被读回，";
  // Half or more came back means little help, a fifth or more some help, less than that effective;
  // freed 1000 with 300 back gives 600 < 1000 but 1500 ≥ 1000, so some help, and nothing freed
  // counts as little help.
  if (freed == 0 || cameBack * 2 >= freed) return summary + "整理帮助不大。";
  if (cameBack * 5 >= freed) return summary + "整理有一定帮助。";
  return summary + "整理有效。";
}
