// Kernel services from /proc, uname, setpriority and nanosleep; the mapping onto the
// Windows records is written down in System.h.
#include "platform/linux/System.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <malloc.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <x86intrin.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <charconv>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/X86.h"
#include "platform/linux/Files.h"
#include "platform/linux/ProcText.h"
#include "platform/linux/SystemRecords.h"

namespace platform::linux {

namespace {

// -20 is the lowest nice value Linux accepts, which gives the highest scheduling priority.
constexpr int TopNice = -20;

// /proc text into a buffer the caller keeps, so that its capacity is reused; empty when unreadable.
const std::string& ReadInto(const char* path, std::string& buffer) {
  std::string why;
  // The limit is 4 MiB. On any failure the buffer is emptied, so parsers see no text and answer
  // zeros.
  if (ReadFile(path, 4 << 20, buffer, why) != TReadResult::Ok) buffer.clear();
  return buffer;
}

std::string ReadText(const char* path) {
  std::string text;
  return ReadInto(path, text);
}

// The whole disks: the block devices backed by a device (partitions, loop, RAM and mapper devices
// are not, so no operation counts twice).
std::vector<std::string> WholeDisks() {
  std::vector<std::string> disks;
  std::error_code error;
  // The error_code overloads keep a missing or unreadable /sys/block from throwing; the list is
  // then empty.
  for (const auto& entry : std::filesystem::directory_iterator("/sys/block", error))
    if (std::filesystem::exists(entry.path() / "device", error)) disks.push_back(entry.path().filename().string());
  return disks;
}

}  // namespace

// For "6.1.0-18-amd64": 6, then '.', 1, then '.', 0, and the '-' stops the loop. For "5.15" the
// build stays 0. A part that does not start with a digit becomes 0, and parsing stops there.
void ParseKernelRelease(std::string_view release, uint32_t& major, uint32_t& minor, uint32_t& build) {
  uint32_t* parts[] = {&major, &minor, &build};
  for (uint32_t* part : parts) *part = 0;
  const char* p = release.data();
  const char* const end = release.data() + release.size();
  for (uint32_t* part : parts) {
    const auto [next, error] = std::from_chars(p, end, *part);
    if (error != std::errc()) {
      *part = 0;
      return;
    }
    p = next;
    if (p == end || *p != '.') return;
    ++p;
  }
}

TMemoryStatus MemoryStatusFrom(std::string_view meminfo) {
  TMemoryStatus status;
  status.TotalPhys = ProcFieldBytes(meminfo, "MemTotal");
  status.AvailPhys = ProcFieldBytes(meminfo, "MemAvailable");
  status.TotalPageFile = ProcFieldBytes(meminfo, "SwapTotal");
  status.AvailPageFile = ProcFieldBytes(meminfo, "SwapFree");
  // Sums of kernel figures, held below 2^64 whatever the text says.
  const auto sum = [](uint64_t a, uint64_t b) { return a > UINT64_MAX - b ? UINT64_MAX : a + b; };
  status.TotalVirtual = sum(status.TotalPhys, status.TotalPageFile);
  status.AvailVirtual = sum(status.AvailPhys, status.AvailPageFile);
  // The long double keeps AvailPhys*100 from overflowing, and min keeps the load at 0 or more.
  // With 16 GiB total and 4 GiB available, the load is 100-25=75; with 1/3 available, 33.3
  // truncates and the load is 67.
  if (status.TotalPhys > 0)
    status.MemoryLoad = 100 - static_cast<uint32_t>(static_cast<long double>(std::min(status.AvailPhys, status.TotalPhys)) *
                                                    100 / status.TotalPhys);
  return status;
}

TSystem::TSystem(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) FArgs.emplace_back(argv[i]);
  // getpriority may legitimately return -1, so only errno tells failure apart; on failure the
  // original nice stays 0.
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno == 0) FOriginalNice = nice;
}

bool TSystem::GetVersion(TVersionInfo& info) {
  utsname name{};
  if (uname(&name) != 0) return false;
  // info is cleared only once uname succeeds, so a failure leaves the caller's record untouched.
  info = {};
  ParseKernelRelease(name.release, info.MajorVersion, info.MinorVersion, info.BuildNumber);
  info.PlatformId = PlatformWin32NT;
  info.CSDVersion = name.release;
  return true;
}

TMemoryStatus TSystem::GetMemoryStatus() { return MemoryStatusFrom(MemInfo(false)); }

uint64_t TSystem::FreePhysicalMemory() { return ProcFieldBytes(MemInfo(true), "MemFree"); }

const std::string& TSystem::MemInfo(bool fresh) {
  constexpr int64_t SharedMs = 100;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  // -1 means never read. The steady clock keeps wall-clock jumps from stretching or cutting the
  // 100 ms window. The returned reference holds until the next call.
  if (fresh || FMemInfoAt < 0 || now.count() - FMemInfoAt >= SharedMs) {
    FMemInfoFile.Read(FMemInfo);
    FMemInfoAt = now.count();
  }
  return FMemInfo;
}

std::string TSystem::ExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  // readlink writes no terminator; the string is cut to the n bytes it returned.
  path.resize(static_cast<size_t>(n));
  return WithoutDeletedMark(path);
}

std::string WithoutDeletedMark(const std::string& path) {
  // The kernel marks an executable replaced since it was started; the path names the new one.
  constexpr std::string_view Mark = " (deleted)";
  struct stat st;
  // The mark is kept when a file with that exact name exists (lstat succeeds); "/usr/bin/x
  // (deleted)" with no such file gives "/usr/bin/x".
  if (!path.ends_with(Mark) || lstat(path.c_str(), &st) == 0) return path;
  return path.substr(0, path.size() - Mark.size());
}

void TSystem::SetPriorityClass(uint32_t priorityClass) {
  FPriorityClass = priorityClass;
  ApplyNice();
}

void TSystem::SetThreadPriority(int priority) {
  FThreadPriority = priority;
  ApplyNice();
}

void TSystem::ApplyNice() {
  // Either setting alone asks for the top: Realtime class with a normal thread still gives -20.
  // Only when both are ordinary does the original nice come back.
  const bool top = FPriorityClass == RealtimePriorityClass || FThreadPriority == ThreadPriorityTimeCritical;
  // Best effort: without the privilege the kernel refuses, and the program runs on at its nice.
  (void)setpriority(PRIO_PROCESS, 0, top ? TopNice : FOriginalNice);
}

void TSystem::Sleep(uint32_t milliseconds) {
  // 1500 ms becomes {1 s, 500000000 ns}. nanosleep writes the time left into remaining, so each
  // retry sleeps only the rest; any error other than EINTR ends the wait.
  timespec remaining{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// glibc keeps freed memory for later allocations; malloc_trim hands the free pages back.
void TSystem::ReleaseFreedMemory() { malloc_trim(0); }

uint64_t TSystem::TimeStampCounter() { return __rdtsc(); }

bool TSystem::CpuIdSupported() { return X86IdFlagToggles(); }

TCpuIdRegs TSystem::CpuId(uint32_t leaf) { return X86CpuId(leaf); }

// sysconf answers -1 on failure; max keeps the count at least 1.
int32_t TSystem::ProcessorCount() { return static_cast<int32_t>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN))); }

std::string TSystem::TempPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  return tmpdir && *tmpdir ? tmpdir : "/tmp";
}

std::string TSystem::HostName() {
  char name[256] = {};
  // Passing one byte less than the buffer keeps a final zero even if a long name is cut without
  // one; failure gives "".
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::vector<std::string> TSystem::HostAddresses(const std::string& hostName) {
  std::vector<std::string> addresses;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address
  addrinfo* found = nullptr;
  // An empty name returns no addresses without a lookup; freeaddrinfo runs only after a successful
  // getaddrinfo.
  if (hostName.empty() || getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0) return addresses;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) addresses.emplace_back(text);
  }
  freeaddrinfo(found);
  return addresses;
}

std::vector<std::string> TSystem::InterfaceAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // ifa_addr may be null, for instance on interfaces with no address, so it is checked before
    // its family is read.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) addresses.emplace_back(text);
  }
  freeifaddrs(list);
  return addresses;
}

bool TSystem::QuerySystemInformation(uint32_t infoClass, std::span<uint8_t> buffer) {
  // All four files are read anew on every call, whatever the info class.
  const std::string memInfo = ReadText("/proc/meminfo"), vmStat = ReadText("/proc/vmstat"),
                    diskStats = ReadText("/proc/diskstats"), procStat = ReadText("/proc/stat");
  const TKernelCounters counters{memInfo, vmStat, diskStats, procStat, WholeDisks(), sysconf(_SC_CLK_TCK),
                                 static_cast<uint64_t>(std::max(1L, sysconf(_SC_PAGESIZE)))};
  return BuildSystemRecord(infoClass, counters, buffer);
}

TMemoryCounters TSystem::ReadMemoryCounters() {
  TMemoryCounters counters;
  if (FVmStatFile.Read(FVmStat)) {
    const TRefaults refaults = ParseRefaults(FVmStat);
    counters.CameBackPages = refaults.Pages;
    counters.PageReads = refaults.MajorFaults;
  }
  // HasStall stays false when the pressure file is missing (kernels without PSI) or does not
  // parse.
  counters.HasStall = FPressureFile.Read(FPressure) && ParsePressureTotal(FPressure, counters.StallMicroseconds);
  timespec boot{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) == 0)
    counters.UptimeMs = static_cast<uint64_t>(boot.tv_sec) * 1000 + static_cast<uint64_t>(boot.tv_nsec) / 1000000;
  counters.PageSize = static_cast<uint32_t>(sysconf(_SC_PAGESIZE));
  return counters;
}

uint32_t TSystem::ThreadCount() {
  uint64_t threads = 0;
  if (!ParseLoadAvgThreads(ReadText("/proc/loadavg"), threads)) return 0;
  // An unparsable loadavg gives 0; larger totals are clamped to UINT32_MAX.
  return static_cast<uint32_t>(std::min<uint64_t>(threads, UINT32_MAX));
}

}  // namespace platform::linux
