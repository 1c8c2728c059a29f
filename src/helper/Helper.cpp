// brisko-helper's server (see Helper.h).
#include "helper/Helper.h"

#include "platform/linux/Capabilities.h"
#include "platform/linux/Trim.h"

namespace helper {

using namespace platform::linux;

namespace {
constexpr std::chrono::seconds TrimInterval{10};
}

THelper::THelper(TReach reach, uint32_t user) : FReach(reach), FUser(user), FWithSwap(SwapConfigured()) {}

THelper::~THelper() {
  for (const auto& [handle, block] : FBlocks) ReleaseMemoryBlock(block, HelperBlockSize);
}

// Clearing ids first means only a ListProcesses request sends a list back; each reply's first
// value is 0 on failure, and its second is the count of ids.
THelperReply THelper::Answer(const THelperRequest& request, std::vector<uint32_t>& ids) {
  ids.clear();
  switch (request.Op) {
    case THelperOp::RaisePrivilege:
      return {RaiseTrimCapabilities() ? static_cast<uint32_t>(FReach) : 0u, 0};
    case THelperOp::ListProcesses:
      ids = FReach == TReach::All ? ListProcesses() : ListProcessesOf(FUser);
      // The list is cut to HelperMaxProcesses, so the count in the reply never exceeds it.
      if (ids.size() > HelperMaxProcesses) ids.resize(HelperMaxProcesses);
      return {1, static_cast<uint32_t>(ids.size())};
    case THelperOp::OpenProcess:
      return {OpenProcess(request.Argument), 0};
    case THelperOp::TrimProcess:
      return {TrimProcess(request.Argument), 0};
    case THelperOp::CloseProcess:
      return {FProcesses.erase(request.Argument) > 0 ? 1u : 0u, 0};
    case THelperOp::CommitBlock:
      return {CommitBlock(request.Argument), 0};
    case THelperOp::ReleaseBlock:
      return {ReleaseBlock(request.Argument) ? 1u : 0u, 0};
    case THelperOp::DropFileCache:
      return {DropFileCache() ? 1u : 0u, 0};
  }
  // An unrecognised op falls out of the switch and gets a zeroed reply, which reads as failure.
  return {};
}

bool THelper::Serve(int in, int out) {
  THelperRequest request;
  std::vector<uint32_t> ids;
  // Stops cleanly once ReceiveRecord fails; each reply is followed by its ids, and a zero-byte
  // send when there are none.
  while (ReceiveRecord(in, &request, sizeof request)) {
    const THelperReply reply = Answer(request, ids);
    if (!SendRecord(out, &reply, sizeof reply) || !SendRecord(out, ids.data(), ids.size() * sizeof(uint32_t))) return false;
  }
  return true;
}

uint32_t THelper::NextHandle() {
  // Process and block handles share one counter, so a handle names exactly one thing; 0 is skipped
  // because it means failure.
  do ++FLastHandle;
  while (FLastHandle == 0 || FProcesses.contains(FLastHandle) || FBlocks.contains(FLastHandle));
  return FLastHandle;
}

uint32_t THelper::OpenProcess(uint32_t pid) {
  if (FProcesses.size() >= HelperMaxOpenProcesses) return 0;
  TFd pidfd = PinProcess(pid);
  // Ownership is checked on the pinned descriptor rather than on the pid alone.
  if (!pidfd || (FReach != TReach::All && !PinnedProcessOf(pidfd.Get(), pid, FUser))) return 0;
  const uint32_t handle = NextHandle();
  FProcesses.emplace(handle, TProcess{std::move(pidfd), pid});
  return handle;
}

uint32_t THelper::TrimProcess(uint32_t handle) {
  const auto process = FProcesses.find(handle);
  // A handle the helper never issued, or a process trimmed too recently, answers 0; otherwise 1
  // means fully trimmed and 2 partly.
  if (process == FProcesses.end() || !TrimAllowed(process->second.Pid)) return 0;
  const TPageOutResult result = platform::linux::TrimProcess(process->second.Pidfd.Get(), process->second.Pid, FWithSwap);
  if (result.Bytes < 0) return 0;
  return result.Partial ? 2 : 1;
}

bool THelper::TrimAllowed(uint32_t pid) {
  const TClock::time_point now = TClock::now();
  const auto last = FLastTrims.find(pid);
  // A refused request leaves the stored time alone: with a trim at 0 s, a request at 4 s is
  // refused and one at 10 s is allowed.
  if (last != FLastTrims.end() && now - last->second < TrimInterval) return false;
  FLastTrims[pid] = now;
  return true;
}

uint32_t THelper::CommitBlock(uint32_t bytes) {
  // Only a block of exactly HelperBlockSize is accepted, and only while there is room for it.
  if (bytes != HelperBlockSize || FBlocks.size() >= HelperMaxBlocks || !BlockFits(ReadMemoryRoom(), bytes)) return 0;
  void* block = CommitMemoryBlock(bytes);
  if (!block) return 0;
  const uint32_t handle = NextHandle();
  FBlocks.emplace(handle, block);
  return handle;
}

bool THelper::DropFileCache() {
  if (FReach != TReach::All) return false;
  const bool dropped = DropCleanPageCache();
  // Root's user for the write cleared the effective capabilities on the way back.
  RaiseTrimCapabilities();
  return dropped;
}

bool THelper::ReleaseBlock(uint32_t handle) {
  const auto block = FBlocks.find(handle);
  if (block == FBlocks.end()) return false;
  ReleaseMemoryBlock(block->second, HelperBlockSize);
  FBlocks.erase(block);
  return true;
}

}  // namespace helper
