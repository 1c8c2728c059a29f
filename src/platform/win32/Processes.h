// The processes service on Windows: the token's privileges, PSAPI's process list (loaded on first
// use), OpenProcess and SetProcessWorkingSetSize, VirtualAlloc and VirtualFree.
#pragma once
#include "platform/Processes.h"

namespace platform::win32 {

// Mapping:
// - EnablePrivilege → OpenProcessToken(TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY), LookupPrivilegeValueW,
//   AdjustTokenPrivileges with a 16-byte previous state; Held is false on ERROR_NOT_ALL_ASSIGNED.
// - EnumProcesses → EnumProcesses of PSAPI.dll, looked up at first use (false when it is missing).
// - OpenProcess → OpenProcess(access, not inheritable); EmptyWorkingSet → SetProcessWorkingSetSize(-1, -1);
//   CloseProcess → CloseHandle.
// - CommitBlock → VirtualAlloc(MEM_COMMIT, PAGE_READWRITE | PAGE_NOCACHE), then every byte written 0;
//   ReleaseBlock → VirtualFree(MEM_RELEASE).
// - AreaSupport: the system's version (RtlGetVersion) against each area's first one, then whether the
//   token has the area's privilege at all (GetTokenInformation(TokenPrivileges)); EmptyArea → the file
//   cache: SetSystemFileCacheSize(-1, -1, 0) (kernel32, looked up); the memory lists, combined pages
//   and registry cache: NtSetSystemInformation with SystemMemoryListInformation (80: flush modified,
//   purge standby, purge low-priority standby), SystemCombinePhysicalMemoryInformation (130) and
//   SystemRegistryReconciliationInformation (155).
// - HasProgramName → GetProcessImageFileNameW (PSAPI.dll) on the handle already open, the last part of
//   the path compared without regard to case (lstrcmpiW).
// - Gentle trims go one process at a time: ProcessUsage → GetProcessMemoryInfo (PSAPI.dll, looked up)
//   and GetProcessTimes (kernel and user time).
// - ReclaimWithinRights does nothing (Windows has no such thing for an ordinary user); the advice for
//   missing rights is to run the program as administrator. Begin and end of a trim hold nothing.
class TProcesses : public platform::IProcesses {
public:
  void BeginTrim(bool) override {}
  void EndTrim() override {}
  TPrivilegeResult EnablePrivilege(const std::string& name) override;
  bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t& returned) override;
  uintptr_t OpenProcess(uint32_t access, uint32_t pid) override;
  bool EmptyWorkingSet(uintptr_t process) override;
  void CloseProcess(uintptr_t process) override;
  bool ReclaimWithinRights() override { return false; }
  TRightsAdvice RightsAdvice() const override { return TRightsAdvice::RunAsAdministrator; }
  std::string HelperPath() const override { return {}; }
  uintptr_t CommitBlock(uint32_t bytes) override;
  void ReleaseBlock(uintptr_t block) override;
  TAreaSupport AreaSupport(TMemoryArea area) override;
  bool EmptyArea(TMemoryArea area) override;
  bool HasProgramName(uintptr_t process, uint32_t pid, const std::vector<std::string>& names) override;
  TGentleMode GentleMode() override { return TGentleMode::OneProcessAtATime; }
  bool ReclaimStep(uint64_t) override { return false; }
  bool ProcessUsage(uintptr_t process, uint64_t& workingSet, uint64_t& processorTime) override;
};

}  // namespace platform::win32
