// The processes service the trims run on: the program's privilege, the process list, the working sets
// of other processes, and blocks of committed memory for the deep trim, with the Windows services'
// meanings and numbers. Failures come back as false, 0 or null handles, never as exceptions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Access rights to a process, with the numbers the Windows services use.
constexpr uint32_t ProcessSetQuota = 0x0100;
constexpr uint32_t ProcessQueryInformation = 0x0400;
constexpr uint32_t ProcessQueryLimitedInformation = 0x1000;  // from Windows Vista (NT 6.0) on

struct TPrivilegeResult {
  bool Succeeded = false;  // what the system's call answered
  bool Held = false;       // whether the program holds the privilege now
};

// How a user who lacks the right to trim other programs can get it: run as administrator (Windows);
// an administrator's authentication, the helper reaching the user's own programs; the privileged
// helper itself, none of whose routes ran, so that only the program's own memory was trimmed.
enum class TRightsAdvice { RunAsAdministrator, AdministratorAuthentication, PrivilegedHelper };

// The memory a trim may empty, with their bits in the stored mask: the working sets of the processes,
// the system's file cache, and the Windows memory lists.
enum class TMemoryArea : uint32_t {
  WorkingSets = 1,
  FileCache = 2,
  ModifiedList = 4,
  StandbyList = 8,
  LowPriorityStandbyList = 16,
  CombinedPages = 32,
  RegistryCache = 64,
};
// How a gentle automatic trim works here: the user's own memory cgroup reclaimed in small steps
// (Linux, cgroup v2 memory.reclaim), processes trimmed one at a time in an order of the program's
// choosing (Windows), or not at all (a Linux without memory.reclaim).
enum class TGentleMode { None, ReclaimSteps, OneProcessAtATime };

// Whether the system offers an area to this program: an area of Windows alone, one the running
// Windows is too old for, or one that needs more rights than the user has.
enum class TAreaSupport { Offered, WindowsOnly, NeedsNewerSystem, NeedsRights };

class IProcesses {
public:
  virtual ~IProcesses() = default;

  // A trim begins and ends; what the host holds for a trim (the Linux helper, its blocks) lives from the
  // first begin to the matching end. Trims may nest. mayAsk: the user started this trim, so the host
  // may ask for an administrator's authentication to reach other users' programs (never for a trim
  // that runs on its own).
  virtual void BeginTrim(bool mayAsk) = 0;
  virtual void EndTrim() = 0;

  // Enables a privilege ("SeDebugPrivilege") in the program's own access token.
  virtual TPrivilegeResult EnablePrivilege(const std::string& name) = 0;
  // EnumProcesses: fills ids with up to bytes / 4 process identifiers and sets returned to the bytes
  // filled; false when the list cannot be read. A full buffer may mean a longer list.
  virtual bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t& returned) = 0;
  // OpenProcess: a handle to the process with the access rights, or 0.
  virtual uintptr_t OpenProcess(uint32_t access, uint32_t pid) = 0;
  // SetProcessWorkingSetSize(process, -1, -1): as many of its pages as possible leave physical memory.
  virtual bool EmptyWorkingSet(uintptr_t process) = 0;
  virtual void CloseProcess(uintptr_t process) = 0;
  // What a user without the privilege may still free: the memory the system lets the user reclaim
  // as a whole (a memory cgroup the user owns); nothing where there is no such thing. True when the
  // system was asked.
  virtual bool ReclaimWithinRights() = 0;
  // After a trim without the privilege: how to get it, and the program that would hold it (empty
  // where there is none).
  virtual TRightsAdvice RightsAdvice() const = 0;
  virtual std::string HelperPath() const = 0;

  // The areas besides the working sets: whether the system offers one (without asking the user for
  // anything), and emptying it, its privilege enabled before; false when the system refused.
  virtual TAreaSupport AreaSupport(TMemoryArea area) = 0;
  virtual bool EmptyArea(TMemoryArea area) = 0;
  // Whether an opened process runs a program of one of these executable file names (no folders).
  virtual bool HasProgramName(uintptr_t process, uint32_t pid, const std::vector<std::string>& names) = 0;

  virtual TGentleMode GentleMode() = 0;
  // One step of ReclaimSteps: asks the user's memory cgroup to give back this many bytes; false when
  // it could not be asked or had nothing more to give.
  virtual bool ReclaimStep(uint64_t bytes) = 0;
  // An opened process's working set in bytes and the processor time it has used (100 ns units);
  // false when the system does not say.
  virtual bool ProcessUsage(uintptr_t process, uint64_t& workingSet, uint64_t& processorTime) = 0;

  // VirtualAlloc(bytes, MEM_COMMIT, PAGE_READWRITE | PAGE_NOCACHE) with every byte then written, so
  // that each page is backed by physical memory: a block, or 0 when the system cannot supply one (or
  // supplying it would leave too little for the other programs).
  virtual uintptr_t CommitBlock(uint32_t bytes) = 0;
  // VirtualFree(block, 0, MEM_RELEASE).
  virtual void ReleaseBlock(uintptr_t block) = 0;
};

// The whole process list: EnumProcesses with a buffer that grows until the system leaves some of it
// unused. False when the list cannot be read.
bool ReadProcessList(IProcesses& processes, std::vector<uint32_t>& ids);

}  // namespace platform
