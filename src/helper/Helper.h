// brisko-helper's server: answers the program's requests (see HelperProtocol.h) with the Linux
// trimming services. Every argument is checked against what the helper itself handed out; a process
// is only ever reached through the pidfd that pinned it when it was opened. A helper that reaches only
// its user's own processes lists and opens no other; no process is trimmed twice within 10 seconds.
#pragma once
#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/linux/Capabilities.h"
#include "platform/linux/Files.h"
#include "platform/linux/HelperProtocol.h"

namespace helper {

class THelper {
public:
  // reach is what the helper's capabilities allow; user, the user whose processes it may reach when
  // that is not every process.
  THelper(platform::linux::TReach reach, uint32_t user);
  ~THelper();
  THelper(const THelper&) = delete;
  THelper& operator=(const THelper&) = delete;

  // The reply to one request; a process list comes back in ids.
  platform::linux::THelperReply Answer(const platform::linux::THelperRequest& request, std::vector<uint32_t>& ids);

  // Answers requests read from in on out until the program closes its end; false on a broken stream.
  bool Serve(int in, int out);

private:
  struct TProcess {
    platform::linux::TFd Pidfd;
    uint32_t Pid = 0;
  };
  using TClock = std::chrono::steady_clock;
  uint32_t OpenProcess(uint32_t pid);
  uint32_t TrimProcess(uint32_t handle);
  // Whether the process may be trimmed now; the time is kept when it may.
  bool TrimAllowed(uint32_t pid);
  uint32_t CommitBlock(uint32_t bytes);
  bool ReleaseBlock(uint32_t handle);
  // Only a helper reaching every process drops the page cache, which every user's programs share.
  bool DropFileCache();
  uint32_t NextHandle();

  platform::linux::TReach FReach;
  uint32_t FUser;
  bool FWithSwap;
  uint32_t FLastHandle = 0;
  std::unordered_map<uint32_t, TProcess> FProcesses;
  std::unordered_map<uint32_t, void*> FBlocks;
  std::unordered_map<uint32_t, TClock::time_point> FLastTrims;
};

}  // namespace helper
