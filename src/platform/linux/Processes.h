// The processes service on Linux. Everything privileged happens in brisko-helper, which the program
// starts for the length of a trim and asks over a socket (HelperProtocol.h); the program itself holds
// no capability and pages out only its own memory. Other users' programs are reached only by a helper
// run as root, or through pkexec after an administrator authenticated; every other route reaches the
// user's own programs alone.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Processes.h"
#include "platform/linux/Capabilities.h"
#include "platform/linux/Files.h"
#include "platform/linux/HelperProtocol.h"

namespace platform::linux {

// A command that starts brisko-helper: the program's path and its arguments.
using THelperCommand = std::vector<std::string>;

// The installed helper through pkexec: for every process (an administrator authenticates through the
// desktop's agent, or pkexec's own prompt on a terminal), and for the user's own (never asks).
struct TElevatedHelpers {
  THelperCommand All;
  THelperCommand Own;
};

// Mapping:
// - BeginTrim starts the helper (the first of the given paths that runs), EndTrim closes its socket
//   and waits for it; the helper releases whatever it still holds when it goes.
// - EnablePrivilege("SeDebugPrivilege"): the routes in order: the direct helper (every process when
//   it runs as root); in a trim the user started, the administrator's route; the direct helper again
//   when it reaches the user's own processes, else pkexec's route for them. A route refused or
//   dismissed is not asked again in this run. Held tells whether every process is reached, Succeeded
//   whether the user's own are at least. Other names are not known.
// - EnumProcesses: the numeric /proc entries without kernel threads or zombies, listed by the helper
//   during a trim and by the program itself otherwise (listing them needs no right; opening them does).
// - OpenProcess: the helper pins the process with a pidfd (the access asked for is what paging out
//   needs, whatever the number); the program's own PID is opened in-process.
// - EmptyWorkingSet: process_madvise(MADV_PAGEOUT) over the process's mappings in the helper, within
//   its budget (true also when it did part); madvise(MADV_PAGEOUT) over the program's own.
// - ReclaimWithinRights: the user's delegated cgroup v2 memory.reclaim; the advice for missing rights
//   is an administrator's authentication (or root) where a helper reached the user's own programs,
//   else the privileged helper (HelperPath: the first of the helpers looked for that exists, else the
//   installed one's path).
// - While the program waits for a helper's answer (an administrator typing a password), the waiting
//   handler runs every 40 ms; a request made from it meanwhile is refused, never interleaved.
// - Areas: the working sets, and the file cache (the clean page cache, dropped by a helper that
//   reaches every process: root, or the administrator's route; "SeIncreaseQuotaPrivilege" raises the
//   reach as "SeDebugPrivilege" does); the Windows memory lists are not Linux's.
// - HasProgramName: the executable's file name, else the command name (RunsProgramNamed).
// - Gentle trims: the user's cgroup v2 memory.reclaim in steps, where the user may write one; the
//   processes' usage is not needed.
// - CommitBlock / ReleaseBlock: 1 MiB blocks committed and held by the helper, refused when the
//   system's reserve or a memory cgroup limit would be crossed; 0 without a helper.
class TProcesses : public platform::IProcesses {
public:
  // Answers false to give up waiting for a helper (the program is closing).
  using TWaitingHandler = std::function<bool()>;

  explicit TProcesses(std::vector<std::string> helperPaths, TElevatedHelpers elevated = {});
  ~TProcesses() override;
  TProcesses(const TProcesses&) = delete;
  TProcesses& operator=(const TProcesses&) = delete;

  void BeginTrim(bool mayAsk) override;
  void EndTrim() override;
  TPrivilegeResult EnablePrivilege(const std::string& name) override;
  bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t& returned) override;
  uintptr_t OpenProcess(uint32_t access, uint32_t pid) override;
  bool EmptyWorkingSet(uintptr_t process) override;
  void CloseProcess(uintptr_t process) override;
  bool ReclaimWithinRights() override;
  TRightsAdvice RightsAdvice() const override;
  std::string HelperPath() const override;
  uintptr_t CommitBlock(uint32_t bytes) override;
  void ReleaseBlock(uintptr_t block) override;
  TAreaSupport AreaSupport(TMemoryArea area) override;
  bool EmptyArea(TMemoryArea area) override;
  bool HasProgramName(uintptr_t process, uint32_t pid, const std::vector<std::string>& names) override;
  TGentleMode GentleMode() override;
  bool ReclaimStep(uint64_t bytes) override;
  bool ProcessUsage(uintptr_t, uint64_t&, uint64_t&) override { return false; }

  void SetWhileWaiting(TWaitingHandler handler) { FWhileWaiting = std::move(handler); }

  // Whether a helper is running (for tests).
  bool HasHelper() const { return static_cast<bool>(FSocket); }

private:
  // Stops the running helper, then starts command; false when it does not run.
  bool StartHelper(const THelperCommand& command);
  void StartDirectHelper();
  // The reach of the routes in order (see the mapping above).
  TReach RaiseReach();
  TReach AskReach();
  // The elevated route command, unless it was refused before: its reach; refused, the direct helper
  // comes back and the route is not taken again.
  TReach TryElevated(const THelperCommand& command, bool& refused);
  // Waits until the socket can be read, running the waiting handler; false when it gave up.
  bool WaitForAnswer();
  void StopHelper();
  // One request and its reply; a reply of 0 when there is no helper or it went away.
  THelperReply Ask(THelperOp op, uint32_t argument, std::vector<uint32_t>* ids = nullptr);

  std::vector<std::string> FHelperPaths;
  TElevatedHelpers FElevated;
  bool FAllRefused = false, FOwnRefused = false;
  bool FMayAsk = false;
  TReach FReach = TReach::None;  // of the last raise
  bool FAsking = false;
  TWaitingHandler FWhileWaiting;
  int FTrims = 0;
  TFd FSocket;
  pid_t FHelper = -1;
};

// Where brisko-helper is looked for: beside the program, then where the packages install it.
std::vector<std::string> HelperPaths(const std::string& executablePath);

// The installed helper's pkexec routes when both are there; empty otherwise.
TElevatedHelpers ElevatedHelpers();

}  // namespace platform::linux
