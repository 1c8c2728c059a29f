// brisko-helper: the Linux edition's only privileged code. The program starts it for a trim with a
// socket as standard input and output and an empty environment, or through pkexec, as root, with the
// argument "own" or "all" (the polkit action that let it run), and then it goes on as the user who
// asked. It reaches every process only when run as root or after an administrator authenticated
// ("all"); otherwise only the invoking user's own. It keeps only the capabilities its reach needs, is
// the first process the OOM killer picks, and serves until the program closes.
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "helper/Helper.h"
#include "platform/linux/Capabilities.h"

using platform::linux::TReach;

namespace {

// Root reaches everything; through pkexec, the action decides; a helper whose file carries
// capabilities (an administrator's choice) reaches its user's own processes.
TReach ReachOf(const char* pkexecUid, const char* action) {
  if (getuid() != 0) return TReach::Own;
  if (!pkexecUid) return TReach::All;
  return action && std::strcmp(action, "all") == 0 ? TReach::All : TReach::Own;
}

// The deep trim's blocks live here: under memory pressure this process goes before any other. A
// helper that got its capabilities from its file, or changed its user, is not dumpable, which hands
// its /proc files to root; it is dumpable for this one write, holding only the trimming capabilities
// (tracing it still needs them).
void VolunteerForOomKiller() {
  const bool dumpable = prctl(PR_GET_DUMPABLE) == 1;
  if (!dumpable) prctl(PR_SET_DUMPABLE, 1);
  const int file = open("/proc/self/oom_score_adj", O_WRONLY | O_CLOEXEC);
  if (file >= 0) {
    (void)!write(file, "1000", 4);
    close(file);
  }
  if (!dumpable) prctl(PR_SET_DUMPABLE, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing of the program's but the socket: descriptors it did not mark close-on-exec stay there.
  close_range(STDERR_FILENO + 1, ~0u, 0);
  const char* pkexecUid = std::getenv("PKEXEC_UID");
  const TReach reach = ReachOf(pkexecUid, argc > 1 ? argv[1] : nullptr);
  const bool changesUser = getuid() == 0 && pkexecUid;
  // Narrowed first; the identity change is the only step that needs more than trimming does.
  if (!platform::linux::NarrowCapabilities(reach, changesUser)) return 1;
  if (!platform::linux::BecomeInvokingUser(pkexecUid, reach == TReach::All)) return 1;
  if (!platform::linux::LimitToTrimCapabilities(reach)) return 1;
  VolunteerForOomKiller();
  helper::THelper helper(reach, static_cast<uint32_t>(getuid()));
  return helper.Serve(STDIN_FILENO, STDOUT_FILENO) ? 0 : 1;
}
