// What each trim did, kept as one line of a CSV history ("trims.csv" among the program's state
// files): when, which kind, what it freed, what came back within the minute after it against the
// minute before, how much longer tasks waited for memory, and how many processes were trimmed,
// refused and skipped. At most 1000 records are kept, the oldest dropped; the file is rewritten whole
// and atomically, and one that cannot be read as a history is set aside, never lost.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TTrimKind { Quick, Deep, Auto, Interval, Hotkey, Command };

struct TTrimRecord {
  std::string Time;  // ISO 8601 with the offset from UTC
  TTrimKind Kind = TTrimKind::Quick;
  uint64_t FreedMB = 0;
  // Empty until the minute after the trim was followed (a "/TRIM" that did not wait).
  std::optional<uint64_t> CameBackMB;
  std::optional<uint64_t> BaselineMB;
  // The rise of the time tasks waited for memory over the minute after, less that of the minute
  // before; empty where the system does not measure it.
  std::optional<int64_t> StallMs;
  uint32_t Trimmed = 0, Refused = 0, Skipped = 0;
  // How long the figures were followed: 60 s, or less when the next trim came first.
  std::optional<uint32_t> FollowedSeconds;
  // Beside what came back: the faults that read from disk meanwhile (major faults; page reads).
  std::optional<uint64_t> MajorFaults;

  bool operator==(const TTrimRecord&) const = default;
};

constexpr const char* TrimHistoryName = "trims.csv";
constexpr size_t MaxTrimRecords = 1000;
constexpr uint32_t FollowSeconds = 60;

const char* TrimKindName(TTrimKind kind);
// The header line, without its line end.
extern const char* const TrimHistoryHeader;
// A record as one CSV line (no line end), and back; false for a line that is not one.
std::string FormatTrimRecord(const TTrimRecord& record);
bool ParseTrimRecord(std::string_view line, TTrimRecord& record);
// A whole history; false when the text is not one (another header, a line that is no record).
bool ParseTrimHistory(std::string_view text, std::vector<TTrimRecord>& records);

// The history in the state files: an unreadable one is set aside and a new one begun.
std::vector<TTrimRecord> LoadTrimHistory();
// Adds a record, dropping the oldest beyond MaxTrimRecords; false when the file could not be written.
bool AppendTrimRecord(const TTrimRecord& record);
// Where the history is, for the user.
std::string TrimHistoryPath();

// The time now in ISO 8601 with the offset: "2026-12-13T11:20:05+08:00".
std::string TimeStampNow();
// "312MB", "2.1GB".
std::string SizeText(uint64_t megabytes);
// One sentence on whether trimming helps here, over the last ten followed trims.
std::string TrimVerdict(const std::vector<TTrimRecord>& records);
