// Trimming's steps and texts (see Trimming.h).
#include "app/Trimming.h"

#include <algorithm>
#include <vector>

#include "base/SysUtils.h"

bool EnableProcessPrivilege(const std::string& name, bool* held) {
  const platform::TPrivilegeResult result = platform::Host().Processes->EnablePrivilege(name);
  if (held) *held = result.Held;
  return result.Succeeded;
}

bool TrimAllWorkingSets(bool* reachedOthers, const TTrimPause& between, const TTrimExclusions& exclusions) {
  platform::IProcesses& processes = *platform::Host().Processes;
  EnableProcessPrivilege("SeDebugPrivilege", reachedOthers);
  std::vector<uint32_t> ids;
  if (!platform::ReadProcessList(processes, ids)) return false;
  // Exactly the rights the working-set call needs; the limited query right exists from Windows Vista on.
  platform::TVersionInfo version;
  const bool limited = platform::Host().System->GetVersion(version) && version.MajorVersion >= 6;
  const uint32_t access =
      platform::ProcessSetQuota | (limited ? platform::ProcessQueryLimitedInformation : platform::ProcessQueryInformation);
  for (const uint32_t id : ids) {
    if (exclusions.Process != 0 && id == exclusions.Process) continue;
    const uintptr_t process = processes.OpenProcess(access, id);
    if (!process) continue;
    if (exclusions.Names.empty() || !processes.HasProgramName(process, id, exclusions.Names))
      processes.EmptyWorkingSet(process);
    processes.CloseProcess(process);
    if (between && !between()) break;
  }
  return true;
}

const std::vector<TAreaInfo>& MemoryAreas() {
  using platform::TMemoryArea;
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
  return *std::find_if(MemoryAreas().begin(), MemoryAreas().end(), [&](const TAreaInfo& a) { return a.Area == area; });
}

}  // namespace

std::string AreaUnavailableText(platform::TMemoryArea area) {
  switch (platform::Host().Processes->AreaSupport(area)) {
    case platform::TAreaSupport::Offered:
      return {};
    case platform::TAreaSupport::WindowsOnly:
      return "Linux 无此项";
    case platform::TAreaSupport::NeedsNewerSystem:
      return std::string("需要 ") + AreaInfo(area).NewerSystem + " 或更高版本";
    case platform::TAreaSupport::NeedsRights:
      break;
  }
  return "权限不足：需要管理员权限";
}

TQuickTrimResult TrimChosenMemory(uint32_t areas, const TTrimExclusions& exclusions, const TTrimPause& between) {
  platform::IProcesses& processes = *platform::Host().Processes;
  TQuickTrimResult result;
  if ((areas & static_cast<uint32_t>(platform::TMemoryArea::WorkingSets)) && IsNtFamily()) {
    result.Listed = TrimAllWorkingSets(&result.ReachedOthers, between, exclusions);
    // Without the right to reach other programs, what the user's rights allow.
    if (!result.ReachedOthers) result.Reclaimed = processes.ReclaimWithinRights();
  }
  for (const TAreaInfo& area : MemoryAreas()) {
    if (area.Area == platform::TMemoryArea::WorkingSets || !(areas & static_cast<uint32_t>(area.Area))) continue;
    const platform::TAreaSupport support = processes.AreaSupport(area.Area);
    if (support == platform::TAreaSupport::WindowsOnly || support == platform::TAreaSupport::NeedsNewerSystem) continue;
    // The system's call answers success without assigning a privilege the user lacks.
    bool held = false;
    EnableProcessPrivilege(area.Privilege, &held);
    if (held) processes.EmptyArea(area.Area);
    else result.AreasWithoutRights.push_back(area.Caption);
  }
  return result;
}

void EmptyClipboard() {
  platform::IClipboard& clipboard = *platform::Host().Clipboard;
  if (!clipboard.Open()) throw Exception("Cannot open clipboard");
  clipboard.Empty();
  clipboard.Close();
}

bool IsNtFamily() {
  platform::TVersionInfo version;
  return platform::Host().System->GetVersion(version) && version.PlatformId == platform::PlatformWin32NT;
}

std::string FreedText(uint64_t freeBefore, uint64_t freeAfter) {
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
  return std::string("只整理了本程序自己的内存") + (reclaimed ? "，并请本用户的内存控制组回收了内存" : "");
}

}  // namespace

std::string RightsAdviceText(const platform::IProcesses& processes, bool reclaimed) {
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
  return "权限不足：" + OwnMemoryOnly(reclaimed) + "；整理其他程序需要特权助手程序 " + processes.HelperPath();
}
