// The processes service on Linux (the mapping is described in Processes.h).
#include "platform/linux/Processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux/Trim.h"

namespace platform::linux {

namespace {

// Where the package installs the helper; the one path the polkit action lets pkexec run.
constexpr char InstalledHelper[] = "/usr/libexec/brisko/brisko-helper";

// The program's own process: paged out in-process, never through the helper.
constexpr uintptr_t OwnProcess = ~uintptr_t{0};

// Starts command with the socket as its standard input and output, nothing to say on standard error
// (pkexec's refusal would land in a terminal beside the program's own result), an empty
// environment, default signal handling and no blocked signals (whatever the toolkit set up for
// itself); its PID, or -1.
pid_t SpawnHelper(const THelperCommand& command, int socket) {
  if (command.empty()) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  char* environment[] = {nullptr};
  pid_t helper = -1;
  if (posix_spawn(&helper, argv[0], &actions, &attributes, argv.data(), environment) != 0) helper = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return helper;
}

uint32_t Narrow(uintptr_t handle) { return handle <= UINT32_MAX ? static_cast<uint32_t>(handle) : 0; }

// How often the waiting handler runs while a helper has not answered.
constexpr int WaitSliceMs = 40;

TReach ReachOfAnswer(uint32_t result) {
  return result == 2 ? TReach::All : result == 1 ? TReach::Own : TReach::None;
}

}  // namespace

TProcesses::TProcesses(std::vector<std::string> helperPaths, TElevatedHelpers elevated)
    : FHelperPaths(std::move(helperPaths)), FElevated(std::move(elevated)) {}

TProcesses::~TProcesses() { StopHelper(); }

void TProcesses::BeginTrim(bool mayAsk) {
  if (FTrims++ > 0) return;
  FMayAsk = mayAsk;
  StartDirectHelper();
}

void TProcesses::EndTrim() {
  if (FTrims > 0 && --FTrims == 0) StopHelper();
}

bool TProcesses::StartHelper(const THelperCommand& command) {
  StopHelper();
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  TFd mine(ends[0]);
  const TFd theirs(ends[1]);
  FHelper = SpawnHelper(command, theirs.Get());
  if (FHelper > 0) FSocket = std::move(mine);
  return FHelper > 0;
}

void TProcesses::StartDirectHelper() {
  for (const std::string& path : FHelperPaths)
    if (StartHelper({path})) return;
}

TReach TProcesses::AskReach() { return ReachOfAnswer(Ask(THelperOp::RaisePrivilege, 0).Result); }

TReach TProcesses::RaiseReach() {
  if (FAsking || FTrims == 0) return TReach::None;
  const TReach direct = AskReach();
  if (direct == TReach::All) return direct;
  if (FMayAsk && TryElevated(FElevated.All, FAllRefused) == TReach::All) return TReach::All;
  // The direct helper again: the administrator's route, refused, brought it back.
  if (direct == TReach::Own) return AskReach();
  return TryElevated(FElevated.Own, FOwnRefused);
}

TReach TProcesses::TryElevated(const THelperCommand& command, bool& refused) {
  if (command.empty() || refused) return TReach::None;
  const TReach reach = StartHelper(command) ? AskReach() : TReach::None;
  if (reach != TReach::None) return reach;
  // Refused or dismissed: the answer stands for this run, and the direct helper comes back for what
  // needs no right.
  refused = true;
  StartDirectHelper();
  return TReach::None;
}

void TProcesses::StopHelper() {
  FSocket = TFd();
  if (FHelper > 0)
    while (waitpid(FHelper, nullptr, 0) < 0 && errno == EINTR) {
    }
  FHelper = -1;
}

bool TProcesses::WaitForAnswer() {
  pollfd socket{FSocket.Get(), POLLIN, 0};
  for (;;) {
    const int ready = poll(&socket, 1, FWhileWaiting ? WaitSliceMs : -1);
    if (ready > 0 || (ready < 0 && errno != EINTR)) return true;  // the read that follows tells
    if (ready == 0 && !FWhileWaiting()) {
      // Given up (the program is closing): pkexec may still wait for a password, so it is told to go.
      kill(FHelper, SIGTERM);
      return false;
    }
  }
}

THelperReply TProcesses::Ask(THelperOp op, uint32_t argument, std::vector<uint32_t>* ids) {
  // A handler run while an answer is awaited must not put its request between that one's records.
  if (FAsking) return {};
  FAsking = true;
  THelperRequest request{op, argument};
  THelperReply reply;
  const bool answered = FSocket && SendRecord(FSocket.Get(), &request, sizeof request) && WaitForAnswer() &&
                        ReceiveRecord(FSocket.Get(), &reply, sizeof reply);
  FAsking = false;
  bool complete = answered && (reply.Count == 0 || (ids && reply.Count <= HelperMaxProcesses));
  if (complete && reply.Count > 0) {
    ids->resize(reply.Count);
    complete = ReceiveRecord(FSocket.Get(), ids->data(), ids->size() * sizeof(uint32_t));
  }
  if (complete) return reply;
  // A helper that went away (the OOM killer may take it) or said what it must not: no more asking.
  if (FSocket) StopHelper();
  if (ids) ids->clear();
  return {};
}

TPrivilegeResult TProcesses::EnablePrivilege(const std::string& name) {
  if (name != "SeDebugPrivilege" && name != "SeIncreaseQuotaPrivilege") return {};
  FReach = RaiseReach();
  return {FReach != TReach::None, FReach == TReach::All};
}

TAreaSupport TProcesses::AreaSupport(TMemoryArea area) {
  switch (area) {
    case TMemoryArea::WorkingSets:
      return TAreaSupport::Offered;
    case TMemoryArea::FileCache:
      // Root's own helper, or an administrator asked when the trim runs.
      return geteuid() == 0 || (!FElevated.All.empty() && !FAllRefused) ? TAreaSupport::Offered : TAreaSupport::NeedsRights;
    default:
      return TAreaSupport::WindowsOnly;
  }
}

bool TProcesses::EmptyArea(TMemoryArea area) {
  return area == TMemoryArea::FileCache && FReach == TReach::All && Ask(THelperOp::DropFileCache, 0).Result == 1;
}

bool TProcesses::ReclaimStep(uint64_t bytes) { return bytes && ReclaimOwnCgroup(bytes); }

TGentleMode TProcesses::GentleMode() {
  return OwnReclaimFolder().empty() ? TGentleMode::None : TGentleMode::ReclaimSteps;
}

bool TProcesses::HasProgramName(uintptr_t, uint32_t pid, const std::vector<std::string>& names) {
  return RunsProgramNamed(pid, names);
}

bool TProcesses::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t& returned) {
  std::vector<uint32_t> list;
  if (!FSocket || Ask(THelperOp::ListProcesses, 0, &list).Result != 1) list = ListProcesses();
  const size_t count = std::min<size_t>(list.size(), bytes / sizeof(uint32_t));
  std::copy_n(list.begin(), count, ids);
  returned = static_cast<uint32_t>(count * sizeof(uint32_t));
  return true;
}

uintptr_t TProcesses::OpenProcess(uint32_t, uint32_t pid) {
  if (pid == static_cast<uint32_t>(getpid())) return OwnProcess;
  return Ask(THelperOp::OpenProcess, pid).Result;
}

bool TProcesses::EmptyWorkingSet(uintptr_t process) {
  if (process == OwnProcess) return PageOutSelf() >= 0;
  const uint32_t result = Ask(THelperOp::TrimProcess, Narrow(process)).Result;
  return result == 1 || result == 2;
}

void TProcesses::CloseProcess(uintptr_t process) {
  if (process != OwnProcess) Ask(THelperOp::CloseProcess, Narrow(process));
}

bool TProcesses::ReclaimWithinRights() { return ReclaimOwnCgroup(); }

TRightsAdvice TProcesses::RightsAdvice() const {
  return FReach == TReach::None ? TRightsAdvice::PrivilegedHelper : TRightsAdvice::AdministratorAuthentication;
}

std::string TProcesses::HelperPath() const {
  for (const std::string& path : FHelperPaths)
    if (access(path.c_str(), F_OK) == 0) return path;
  return InstalledHelper;
}

uintptr_t TProcesses::CommitBlock(uint32_t bytes) { return Ask(THelperOp::CommitBlock, bytes).Result; }

void TProcesses::ReleaseBlock(uintptr_t block) { Ask(THelperOp::ReleaseBlock, Narrow(block)); }

std::vector<std::string> HelperPaths(const std::string& executablePath) {
  const size_t slash = executablePath.rfind('/');
  std::vector<std::string> paths;
  if (slash != std::string::npos) paths.push_back(executablePath.substr(0, slash + 1) + "brisko-helper");
  paths.push_back(InstalledHelper);
  return paths;
}

TElevatedHelpers ElevatedHelpers() {
  constexpr char Pkexec[] = "/usr/bin/pkexec";
  if (access(Pkexec, X_OK) != 0 || access(InstalledHelper, X_OK) != 0) return {};
  // The user's own route never asks: without the textual agent pkexec cannot prompt on a terminal.
  return {{Pkexec, InstalledHelper, "all"}, {Pkexec, "--disable-internal-agent", InstalledHelper, "own"}};
}

}  // namespace platform::linux
