// Trimming on Linux, shared by the program and its privileged helper: the process list, paging a
// process's memory out (process_madvise(MADV_PAGEOUT) over its mappings), the user's own memory
// cgroup asked to reclaim, and the deep trim's blocks with the room the system must keep.
#pragma once
#include <sys/types.h>
#include <sys/uio.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/Files.h"
#include "platform/linux/ProcText.h"

namespace platform::linux {

// The numeric entries of /proc that are processes of their own: no kernel threads (PF_KTHREAD in
// /proc/PID/stat), no zombies.
std::vector<uint32_t> ListProcesses();

// Whether the process pid (still) is one ListProcesses lists.
bool IsListedProcess(uint32_t pid);

// The real user ID of the process pid; false when its status cannot be read.
bool RealUidOf(uint32_t pid, uint32_t& uid);

// The processes ListProcesses lists whose real user is uid.
std::vector<uint32_t> ListProcessesOf(uint32_t uid);

// Whether the process pidfd pins (its PID is pid) runs as the real user uid: read after pinning, and
// true only while the process still runs, so that the answer is the pinned process's.
bool PinnedProcessOf(int pidfd, uint32_t pid, uint32_t uid);

// A pidfd for the process pid while it is one ListProcesses lists: the descriptor refers to that
// process and never to another that reuses its PID later. Empty otherwise.
TFd PinProcess(uint32_t pid);

// The regions worth paging out: every mapping but the special ones the kernel keeps ([vsyscall]
// fails a whole call; [vdso], [vvar] and their kind are not the process's memory). Without swap only
// file-backed regions: anonymous pages have nowhere to go.
std::vector<iovec> PageOutRegions(const std::vector<TMapping>& mappings, bool withSwap);

using TDeadline = std::chrono::steady_clock::time_point;

// What paging out one process did: the bytes advised (-1 when the process itself was refused), and
// whether the budget left part of it alone.
struct TPageOutResult {
  int64_t Bytes = -1;
  bool Partial = false;
};

// process_madvise(MADV_PAGEOUT) over the regions of the process pidfd pins, 1024 regions per call; a
// partial result resumes at the exact byte, a region the kernel refuses (locked, a device, unmapped
// meanwhile) is passed over. No call starts after the deadline.
TPageOutResult PageOutProcess(int pidfd, std::span<const iovec> regions, TDeadline deadline = TDeadline::max());

// What one process's trim may cost at most: the bytes of its maps read (whole lines within them) and
// the time, reading included. A process with more mappings is trimmed in part.
struct TTrimBudget {
  size_t MapsBytes = 1u << 20;
  std::chrono::milliseconds Time{20};
};

// Pages out the process pidfd pins (its PID is pid), over the mappings read after pinning, within the
// budget; Bytes -1 when the process exited meanwhile, its mappings could not be read, or it refused.
TPageOutResult TrimProcess(int pidfd, uint32_t pid, bool withSwap, const TTrimBudget& budget = {});

// The same for the calling process, with madvise; no privilege needed.
int64_t PageOutSelf();

// Whether swap is configured (SwapTotal of /proc/meminfo above 0).
bool SwapConfigured();

// The memory cgroup version 2 closest to the root that holds the calling process and whose
// memory.reclaim the user may write (systemd delegates the user manager's subtree); empty when there
// is none (no cgroup v2 memory controller, kernels before 5.19).
std::string OwnReclaimFolder();
// That cgroup asked to reclaim bytes (0: everything it can); false when there is none, or it had
// nothing to give.
bool ReclaimOwnCgroup(uint64_t bytes = 0);

// Whether the process runs a program of one of these file names: the last part of its executable's
// path where that can be read (the user's own processes), else its command name, which the kernel
// cuts to 15 bytes (and the program may change). Names are compared exactly, as Linux does.
bool RunsProgramNamed(uint32_t pid, const std::vector<std::string>& names);

// Drops the clean page cache (drop_caches 1; dirty pages stay). Only root may write it: a caller whose
// saved user is root is root for this one write and then itself again (or ends the process).
bool DropCleanPageCache();

// The memory cgroups above the calling process that have a limit: the limit and the whole present
// charge, page cache included (it counts towards the limit and makes the cgroup's peak), from cgroup
// v2 (memory.max, memory.current) or the v1 memory controller (memory.limit_in_bytes,
// memory.usage_in_bytes).
struct TCgroupRoom {
  uint64_t Limit = 0;
  uint64_t Usage = 0;
};

// The room a deep-trim block needs: what the system has available and the cgroups' limits.
struct TMemoryRoom {
  uint64_t Total = 0;      // MemTotal
  uint64_t Available = 0;  // MemAvailable
  std::vector<TCgroupRoom> Cgroups;
};
TMemoryRoom ReadMemoryRoom();

// Whether a block of bytes may be committed: it leaves a reserve of max(256 MiB, 5 %) both of the
// system's memory available (5 % of MemTotal) and under every memory cgroup limit above the caller
// (5 % of the limit).
bool BlockFits(const TMemoryRoom& room, uint64_t bytes);

// A block of bytes with every page backed by physical memory (MADV_POPULATE_WRITE, or one byte
// written per page on kernels before 5.14); null when the system cannot supply it.
void* CommitMemoryBlock(size_t bytes);
void ReleaseMemoryBlock(void* block, size_t bytes);

// The memory controller's folder for a process's cgroup paths under the mount table: version 2
// where its memory.current can be read, else the version 1 memory controller's; empty without either.
struct TCgroupFolder {
  std::string Folder;  // the process's cgroup
  std::string Mount;   // the hierarchy's root
  bool Version2 = false;
};
TCgroupFolder MemoryCgroupFolder(const TCgroupPaths& paths, const std::vector<TMount>& mounts);

}  // namespace platform::linux
