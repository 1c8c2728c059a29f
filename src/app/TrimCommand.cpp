// The command-line trim: the quick trim's steps without its window, gauge or clipboard.
#include "app/TrimCommand.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/AdvancedSettings.h"
#include "app/Settings.h"
#include "app/TrimFollowUp.h"
#include "app/Trimming.h"
#include "platform/Host.h"

namespace {

int Fail(std::FILE* err, const std::string& why) {
  std::fprintf(err, "brisko: %s\n", why.c_str());
  return 1;
}

}  // namespace

namespace {

// The second line of "/TRIM /WAIT": what came back within the minute against the usual.
std::string FollowedLine(const TTrimRecord& record) {
  std::string line = "1分钟内读回 " + SizeText(record.CameBackMB.value_or(0)) + "（平常 " + SizeText(record.BaselineMB.value_or(0)) +
                     "，读盘缺页 " + std::to_string(record.MajorFaults.value_or(0)) + " 次）";
  if (record.StallMs)
    line += std::string("，等待内存的时间比平常") + (*record.StallMs < 0 ? "少 " : "多 ") + std::to_string(std::llabs(*record.StallMs)) + "ms";
  return line;
}

bool WriteLine(std::FILE* out, const std::string& line) {
  errno = 0;
  return std::fprintf(out, "%s\n", line.c_str()) >= 0 && std::fflush(out) == 0 && !std::ferror(out);
}

}  // namespace

int RunTrimCommand(std::FILE* out, std::FILE* err, bool mayAsk, bool wait) {
  platform::IProcesses& processes = *platform::Host().Processes;
  platform::ISystem& system = *platform::Host().System;
  TQuickTrimResult result;
  uint64_t freeBefore = 0, freeAfter = 0;
  TTrimFollowUp followUp;
  try {
    const TTrimScope scope(mayAsk);
    followUp.TrimStarting(system.ReadMemoryCounters());
    freeBefore = system.FreePhysicalMemory();
    // The window's choices of memory and of programs left alone; there is no program in front.
    const auto key = platform::Host().Registry->OpenKey(platform::TRootKey::CurrentUser, SettingsKey, platform::TRegAccess::Read);
    const TAdvancedSettings settings = key ? ReadAdvancedSettings(*key) : TAdvancedSettings{};
    result = TrimChosenMemory(settings.Areas, {settings.Exclude, 0});
    freeAfter = system.FreePhysicalMemory();
  } catch (const std::exception& error) {
    return Fail(err, error.what());
  }
  if (!result.Listed) return Fail(err, "无法读取进程列表");
  // No free memory at all is a memory status that could not be read, not a result.
  if (freeBefore == 0 || freeAfter == 0) return Fail(err, "无法读取内存状态");
  const std::string freed = FreedText(freeBefore, freeAfter, result);
  const std::string line =
      result.ReachedOthers ? freed : freed + "（" + MissingRightText(processes, result.Reclaimed) + "）";
  TTrimRecord record;
  record.Time = TimeStampNow();
  record.Kind = TTrimKind::Command;
  record.FreedMB = (freeAfter > freeBefore ? freeAfter - freeBefore : 0) >> 20;
  record.Trimmed = result.Counts.Trimmed;
  record.Refused = result.Counts.Refused;
  record.Skipped = result.Counts.Skipped;
  followUp.TrimEnded(record, system.ReadMemoryCounters());
  // The lines are the result: one that cannot be written is a failure, not a success.
  const auto unwritten = [err] { return Fail(err, std::string("无法写出结果") + (errno ? std::string("（") + std::strerror(errno) + "）" : "")); };
  if (!WriteLine(out, line)) return unwritten();
  if (wait) {
    system.Sleep(FollowSeconds * 1000);
    record = *followUp.Close(system.ReadMemoryCounters());
    if (!WriteLine(out, FollowedLine(record))) return unwritten();
  }
  if (!AppendTrimRecord(record)) std::fprintf(err, "brisko: 无法写入整理记录 %s\n", TrimHistoryPath().c_str());
  return result.ReachedOthers ? 0 : 2;
}
