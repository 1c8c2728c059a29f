// Trimming's steps and texts (see Trimming.h).
#include "app/Trimming.h"

#include <algorithm>
#include <vector>

#include "base/SysUtils.h"

// The two answers differ: the system's call can succeed without assigning a privilege the token
// lacks, so Succeeded may be true while Held is false. Callers that must know whether the
// privilege is really there read held.
bool EnableProcessPrivilege(const std::string& name, bool* held) {
  const platform::TPrivilegeResult result = platform::Host().Processes->EnablePrivilege(name);
  if (held) *held = result.Held;
  return result.Succeeded;
}

bool TrimAllWorkingSets(bool* reachedOthers, const TTrimPause& between, const TTrimExclusions& exclusions,
                        TTrimCounts* counts) {
  TTrimCounts ignored;
  TTrimCounts& count = counts ? *counts : ignored;
  platform::IProcesses& processes = *platform::Host().Processes;
  // The outcome is not checked. The trim goes on either way, and a process the program cannot
  // reach fails to open and is counted as Refused.
  EnableProcessPrivilege("SeDebugPrivilege", reachedOthers);
  std::vector<uint32_t> ids;
  if (!platform::ReadProcessList(processes, ids)) return false;
  // Exactly the rights the working-set call needs; the limited query right exists from Windows Vista on.
  platform::TVersionInfo version;
  // If GetVersion fails, limited is false and the older, wider query right is asked for.
  const bool limited = platform::Host().System->GetVersion(version) && version.MajorVersion >= 6;
  const uint32_t access =
      platform::ProcessSetQuota | (limited ? platform::ProcessQueryLimitedInformation : platform::ProcessQueryInformation);
  for (const uint32_t id : ids) {
    // Process 0 means no excluded process, so the guard keeps pid 0 from ever matching.
    if (exclusions.Process != 0 && id == exclusions.Process) {
      ++count.Skipped;
      continue;
    }
    const uintptr_t process = processes.OpenProcess(access, id);
    if (!process) {
      ++count.Refused;
      continue;
    }
    // The name check needs an open handle, so it comes after opening. A process excluded by name
    // is counted as Skipped, and its handle is still closed below.
    if (!exclusions.Names.empty() && processes.HasProgramName(process, id, exclusions.Names)) ++count.Skipped;
    else ++(processes.EmptyWorkingSet(process) ? count.Trimmed : count.Refused);
    processes.CloseProcess(process);
    // between runs after every process, the last one included. Answering false stops the loop, but
    // the function still returns true because the list was read.
    if (between && !between()) break;
  }
  return true;
}

const std::vector<TAreaInfo>& MemoryAreas() {
  using platform::TMemoryArea;
  // Built once, on the first call. The order of the table is also the order of the settings
  // window's checkboxes, which are matched to it by index. Privilege is read by TrimChosenMemory,
  // and NewerSystem by AreaUnavailableText.
  static const std::vector<TAreaInfo> areas = {
      {TMemoryArea::WorkingSets, "进程工作集", "SeDebugPrivilege", "Windows NT"},
      {TMemoryArea::FileCache, "系统文件缓存", "SeIncreaseQuotaPrivilege", "Windows XP"},
      {TMemoryArea::ModifiedList, "已修改页面列表", "SeProfileSingleProcessPrivilege", "Windows Vista"},
      {TMemoryArea::StandbyList, "待机列表", "SeProfileSingleProcessPrivilege", "Windows Vista"},
      {TMemoryArea::LowPriorityStandbyList, "低优先级待机列表", "SeProfileSingleProcessPrivilege", "Windows Vista"},
      {TMemoryArea::CombinedPages, "合并相同页面", "SeProfileSingleProcessPrivilege", "Windows 10"},
      {TMemoryArea::RegistryCache, "注册表缓存", "SeProfileSingleProcessPrivilege", "Windows 8.1"}};
  return areas;
}

namespace {

const TAreaInfo& AreaInfo(platform::TMemoryArea area) {
  // Looks the area up by its enum value with a linear search of the table. Callers pass areas that
  // the table lists.
  return *std::find_if(MemoryAreas().begin(), MemoryAreas().end(), [&](const TAreaInfo& a) { return a.Area == area; });
}

}  // namespace

std::string AreaUnavailableText(platform::TMemoryArea area) {
  // NeedsRights, like any value the cases do not list, reaches the administrator text after the
  // switch.
  switch (platform::Host().Processes->AreaSupport(area)) {
    case platform::TAreaSupport::Offered:
      return {};
    case platform::TAreaSupport::WindowsOnly:
      return "Linux 无此项";
    case platform::TAreaSupport::NeedsNewerSystem:
      // For example, CombinedPages on an older system gives the text with "Windows 10".
      return std::string("需要 ") + AreaInfo(area).NewerSystem + " 或更高版本";
    case platform::TAreaSupport::NeedsRights:
      break;
  }
  return "权限不足：需要管理员权限";
}

TQuickTrimResult TrimChosenMemory(uint32_t areas, const TTrimExclusions& exclusions, const TTrimPause& between) {
  platform::IProcesses& processes = *platform::Host().Processes;
  TQuickTrimResult result;
  // When this branch is not taken, Listed and ReachedOthers keep their default true, so no rights
  // advice follows.
  if ((areas & static_cast<uint32_t>(platform::TMemoryArea::WorkingSets)) && IsNtFamily()) {
    result.Listed = TrimAllWorkingSets(&result.ReachedOthers, between, exclusions, &result.Counts);
    // Without the right to reach other programs, what the user's rights allow.
    if (!result.ReachedOthers) result.Reclaimed = processes.ReclaimWithinRights();
  }
  for (const TAreaInfo& area : MemoryAreas()) {
    // The working sets were handled above. Every other chosen area is visited in table order.
    if (area.Area == platform::TMemoryArea::WorkingSets || !(areas & static_cast<uint32_t>(area.Area))) continue;
    const platform::TAreaSupport support = processes.AreaSupport(area.Area);
    // NeedsRights is not skipped here. It goes on to the privilege attempt, and ends up in
    // AreasWithoutRights if the privilege is not held.
    if (support == platform::TAreaSupport::WindowsOnly || support == platform::TAreaSupport::NeedsNewerSystem) continue;
    // The system's call answers success without assigning a privilege the user lacks.
    bool held = false;
    // The return value is ignored, because only held decides whether the area is asked.
    EnableProcessPrivilege(area.Privilege, &held);
    if (held) processes.EmptyArea(area.Area);
    else result.AreasWithoutRights.push_back(area.Caption);
  }
  return result;
}

namespace {

int FreePercent() {
  const platform::TMemoryStatus status = platform::Host().System->GetMemoryStatus();
  // Integer percent, truncated. For example, 3 GiB available out of 8 GiB gives 300/8 = 37. A
  // total of 0 answers 100, so every caller stops at once.
  return status.TotalPhys ? static_cast<int>(status.AvailPhys * 100 / status.TotalPhys) : 100;
}

// The steps of the user's memory cgroup; the counts stay zero, no process is opened.
void ReclaimInSteps(int freePercent, const TTrimPause& between) {
  platform::ISystem& system = *platform::Host().System;
  // One step is 1 % of physical memory. For example, 17179869184 bytes (16 GiB) gives steps of
  // 171798691 bytes.
  const uint64_t step = system.GetMemoryStatus().TotalPhys / 100;
  constexpr uint64_t QuietStallUs = 10000;
  // At most 100 steps. Free memory is read again before each one.
  for (int steps = 0; steps < 100 && FreePercent() < freePercent; ++steps) {
    const platform::TMemoryCounters before = system.ReadMemoryCounters();
    if (!platform::Host().Processes->ReclaimStep(step)) return;
    const platform::TMemoryCounters after = system.ReadMemoryCounters();
    // The min keeps a counter that went backwards from wrapping to a huge unsigned value; the
    // difference becomes 0 instead.
    const uint64_t stalled = after.StallMicroseconds - std::min(after.StallMicroseconds, before.StallMicroseconds);
    // Uptime is kept in milliseconds, so the difference is turned into microseconds to compare
    // with the stall time.
    const uint64_t tookUs = (after.UptimeMs - std::min(after.UptimeMs, before.UptimeMs)) * 1000;
    // The limit is the larger of 10 ms and 1 % of the step's duration. For example, a step taking
    // 2 s gives tookUs 2000000, and the loop stops if tasks stalled more than 20000 µs. Without
    // stall data the check is skipped.
    if (after.HasStall && stalled > std::max(QuietStallUs, tookUs / 100)) return;
    if (between && !between()) return;
  }
}

struct TCandidate {
  uint32_t Pid;
  bool Idle;
  uint64_t WorkingSet;
};

// Every process with its working set, and whether it used no processor time since the last run.
std::vector<TCandidate> Candidates(TGentleState& state, const TTrimExclusions& exclusions, uint32_t access, TTrimCounts& count) {
  platform::IProcesses& processes = *platform::Host().Processes;
  std::vector<uint32_t> ids;
  std::vector<TCandidate> candidates;
  std::map<uint32_t, uint64_t> times;
  if (!platform::ReadProcessList(processes, ids)) return candidates;
  for (const uint32_t id : ids) {
    const bool front = exclusions.Process != 0 && id == exclusions.Process;
    // The front process is never opened: its handle stays 0 and it is counted as Skipped.
    const uintptr_t process = front ? 0 : processes.OpenProcess(access, id);
    uint64_t workingSet = 0, time = 0;
    if (process && processes.ProcessUsage(process, workingSet, time) &&
        (exclusions.Names.empty() || !processes.HasProgramName(process, id, exclusions.Names))) {
      const auto last = state.ProcessorTimes.find(id);
      // A process is idle only if it was seen last run with exactly the same processor time. A pid
      // seen for the first time is never idle.
      candidates.push_back({id, last != state.ProcessorTimes.end() && last->second == time, workingSet});
      // Only candidates are remembered, so a process that was refused or excluded this run counts
      // as not idle when it next becomes a candidate.
      times[id] = time;
    } else {
      // An opened process whose usage cannot be read, or that is excluded by name, is counted as
      // Skipped. A process that could not be opened is counted as Refused, unless it was the front
      // one.
      ++(process || front ? count.Skipped : count.Refused);
    }
    if (process) processes.CloseProcess(process);
  }
  // The map is replaced whole, so pids of processes that have exited are dropped.
  state.ProcessorTimes = std::move(times);
  // Idle processes come first, then larger working sets. stable_sort keeps the system's list order
  // among equal entries.
  std::stable_sort(candidates.begin(), candidates.end(), [](const TCandidate& a, const TCandidate& b) {
    return a.Idle != b.Idle ? a.Idle : a.WorkingSet > b.WorkingSet;
  });
  return candidates;
}

}  // namespace

TTrimCounts GentleTrim(int freePercent, TGentleState& state, const TTrimExclusions& exclusions, const TTrimPause& between) {
  platform::IProcesses& processes = *platform::Host().Processes;
  TTrimCounts count;
  // In this mode no process is opened, so the returned counts stay zero.
  if (processes.GentleMode() == platform::TGentleMode::ReclaimSteps) {
    ReclaimInSteps(freePercent, between);
    return count;
  }
  EnableProcessPrivilege("SeDebugPrivilege");
  platform::TVersionInfo version;
  const bool limited = platform::Host().System->GetVersion(version) && version.MajorVersion >= 6;
  const uint32_t access =
      platform::ProcessSetQuota | (limited ? platform::ProcessQueryLimitedInformation : platform::ProcessQueryInformation);
  // Candidates runs once; its Skipped and Refused counts are added to the same count.
  for (const TCandidate& candidate : Candidates(state, exclusions, access, count)) {
    // Free memory is checked before each process, so nothing is trimmed if it is already at
    // freePercent.
    if (FreePercent() >= freePercent) break;
    const uintptr_t process = processes.OpenProcess(access, candidate.Pid);
    // The process is opened again because Candidates closed its handle. A process that has exited
    // by now fails to open and is counted as Refused.
    ++(process && processes.EmptyWorkingSet(process) ? count.Trimmed : count.Refused);
    if (process) processes.CloseProcess(process);
    if (between && !between()) break;
  }
  return count;
}

void EmptyClipboard() {
  platform::IClipboard& clipboard = *platform::Host().Clipboard;
  // Close is reached only after a successful Open. A failed Open throws before the clipboard is
  // touched.
  if (!clipboard.Open()) throw Exception("Cannot open clipboard");
  clipboard.Empty();
  clipboard.Close();
}

bool IsNtFamily() {
  platform::TVersionInfo version;
  // If GetVersion fails, the answer is false.
  return platform::Host().System->GetVersion(version) && version.PlatformId == platform::PlatformWin32NT;
}

std::string FreedText(uint64_t freeBefore, uint64_t freeAfter) {
  // A fall in free memory gives 0. The shift truncates to whole MiB, so a rise of 5000000 bytes
  // shows as 4.
  return "释放 " + std::to_string((freeAfter > freeBefore ? freeAfter - freeBefore : 0) >> 20) + "MB";
}

std::string FreedText(uint64_t freeBefore, uint64_t freeAfter, const TQuickTrimResult& result) {
  std::string text = FreedText(freeBefore, freeAfter);
  for (size_t k = 0; k < result.AreasWithoutRights.size(); ++k)
    text += (k == 0 ? "，权限不足：" : "、") + result.AreasWithoutRights[k];
  return text;
}

namespace {

// What the trim did when no helper could raise its right.
std::string OwnMemoryOnly(bool reclaimed) {
  // The second clause is added only when the cgroup was asked.
  return std::string("只整理了本程序自己的内存") + (reclaimed ? "，并请本用户的内存控制组回收了内存" : "");
}

}  // namespace

std::string RightsAdviceText(const platform::IProcesses& processes, bool reclaimed) {
  // PrivilegedHelper, and any value the cases do not list, reaches the helper text after the
  // switch.
  switch (processes.RightsAdvice()) {
    case platform::TRightsAdvice::RunAsAdministrator:
      return "快速整理只整理了本用户的程序：整理其他程序需要调试程序的权限。\n"
             "请右击本程序，选择\"以管理员身份运行\"。";
    case platform::TRightsAdvice::AdministratorAuthentication:
      return "快速整理只整理了本用户的程序：整理其他用户的程序需要管理员授权。\n"
             "请在快速整理询问时输入管理员密码，或以 root 身份运行本程序。";
    case platform::TRightsAdvice::PrivilegedHelper:
      break;
  }
  return "快速整理" + OwnMemoryOnly(reclaimed) + "。\n整理其他程序需要特权助手程序：\n" + processes.HelperPath() +
         "\n请安装本程序的软件包（以 pkexec 授权），或以 root 身份运行本程序。";
}

std::string MissingRightText(const platform::IProcesses& processes, bool reclaimed) {
  switch (processes.RightsAdvice()) {
    case platform::TRightsAdvice::RunAsAdministrator:
      return "权限不足：整理其他程序需要调试程序的权限（以管理员身份运行）";
    case platform::TRightsAdvice::AdministratorAuthentication:
      return "权限不足：整理其他用户的程序需要管理员授权（/TRIM /ALL）或 root 身份";
    case platform::TRightsAdvice::PrivilegedHelper:
      break;
  }
  // The same fallback as RightsAdviceText, condensed into one line for the command line.
  return "权限不足：" + OwnMemoryOnly(reclaimed) + "；整理其他程序需要特权助手程序 " + processes.HelperPath();
}
