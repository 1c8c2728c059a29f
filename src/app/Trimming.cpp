// Trimming's steps and texts (see Trimming.h).
#include "app/Trimming.h"

#include <vector>

#include "base/SysUtils.h"

bool EnableProcessPrivilege(const std::string& name, bool* held) {
  const platform::TPrivilegeResult result = platform::Host().Processes->EnablePrivilege(name);
  if (held) *held = result.Held;
  return result.Succeeded;
}

bool TrimAllWorkingSets(bool* reachedOthers, const TTrimPause& between) {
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
    const uintptr_t process = processes.OpenProcess(access, id);
    if (!process) continue;
    processes.EmptyWorkingSet(process);
    processes.CloseProcess(process);
    if (between && !between()) break;
  }
  return true;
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
