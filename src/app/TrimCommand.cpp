// The command-line trim: the quick trim's steps without its window, gauge or clipboard.
#include "app/TrimCommand.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

#include "app/AdvancedSettings.h"
#include "app/Settings.h"
#include "app/Trimming.h"
#include "platform/Host.h"

namespace {

int Fail(std::FILE* err, const std::string& why) {
  std::fprintf(err, "brisko: %s\n", why.c_str());
  return 1;
}

}  // namespace

int RunTrimCommand(std::FILE* out, std::FILE* err, bool mayAsk) {
  platform::IProcesses& processes = *platform::Host().Processes;
  platform::ISystem& system = *platform::Host().System;
  TQuickTrimResult result;
  uint64_t freeBefore = 0, freeAfter = 0;
  try {
    const TTrimScope scope(mayAsk);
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
  // The one line is the result: one that cannot be written is a failure, not a success.
  errno = 0;
  if (std::fprintf(out, "%s\n", line.c_str()) < 0 || std::fflush(out) != 0 || std::ferror(out))
    return Fail(err, std::string("无法写出结果") + (errno ? std::string("（") + std::strerror(errno) + "）" : ""));
  return result.ReachedOthers ? 0 : 2;
}
