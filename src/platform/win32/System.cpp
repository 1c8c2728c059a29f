// Kernel services on Windows (the mapping is described in System.h). Nothing here throws; a refused
// call gives the documented empty or zero answer.
#include "platform/win32/System.h"

#include "platform/win32/DynamicLibrary.h"
#include "platform/win32/Utf16.h"

#include "platform/X86.h"

#include <winsock.h>
#include <windows.h>
#include <iphlpapi.h>
#include <intrin.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace platform::win32 {

namespace {

// The RTL_OSVERSIONINFOW RtlGetVersion fills is OSVERSIONINFOW.
using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);

// CSDVersion may fill its array without a terminator; only what lies inside it is taken.
std::string FixedText(const WCHAR* text, size_t capacity) {
  // Counts WCHARs up to the first zero or the capacity. With no terminator, all capacity
  // characters are converted.
  size_t n = 0;
  while (n < capacity && text[n] != 0) ++n;
  return ToUtf8(std::wstring_view(text, n));
}

}  // namespace

bool TSystem::GetVersion(TVersionInfo& info) {
  OSVERSIONINFOW v;
  ZeroMemory(&v, sizeof v);
  v.dwOSVersionInfoSize = sizeof v;
  // The function is looked up once, at the first call, and kept for every later call.
  static const auto rtlGetVersion = SystemFunction<TRtlGetVersion>(L"ntdll.dll", "RtlGetVersion");
  // A negative answer from RtlGetVersion is a failure status. The record is zeroed again before
  // GetVersionExW, because the failed call may have written into it.
  if (!(rtlGetVersion && rtlGetVersion(&v) >= 0)) {
    ZeroMemory(&v, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExW(&v)) return false;
  }
  info.MajorVersion = v.dwMajorVersion;
  info.MinorVersion = v.dwMinorVersion;
  info.BuildNumber = v.dwBuildNumber;
  info.PlatformId = v.dwPlatformId;
  // The capacity is a count of WCHARs, not bytes.
  info.CSDVersion = FixedText(v.szCSDVersion, sizeof v.szCSDVersion / sizeof v.szCSDVersion[0]);
  return true;
}

TMemoryStatus TSystem::GetMemoryStatus() {
  MEMORYSTATUSEX m;
  ZeroMemory(&m, sizeof m);
  m.dwLength = sizeof m;
  TMemoryStatus status;
  // On refusal, status is returned as it was constructed, without any field copied.
  if (!GlobalMemoryStatusEx(&m)) return status;
  status.MemoryLoad = m.dwMemoryLoad;
  status.TotalPhys = m.ullTotalPhys;
  status.AvailPhys = m.ullAvailPhys;
  status.TotalPageFile = m.ullTotalPageFile;
  status.AvailPageFile = m.ullAvailPageFile;
  status.TotalVirtual = m.ullTotalVirtual;
  status.AvailVirtual = m.ullAvailVirtual;
  return status;
}

uint64_t TSystem::FreePhysicalMemory() { return GetMemoryStatus().AvailPhys; }

std::vector<std::string> TSystem::CommandLineArgs() {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  // Starting at 1 drops argv[0], the program's own name.
  for (int k = 1; k < count; ++k) args.push_back(ToUtf8(argv[k]));
  // CommandLineToArgvW allocates the array as one block, which LocalFree releases; the strings are
  // already copied.
  LocalFree(argv);
  return args;
}

std::string TSystem::ExecutablePath() {
  // A full buffer means the path may have been cut; paths reach 32767 characters with the \\?\ form.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // An answer shorter than the buffer is complete. An answer equal to the buffer size may have
    // been cut, so the buffer doubles and the call is repeated.
    if (n < path.size()) {
      path.resize(n);
      return ToUtf8(path);
    }
    // The sizes run 260, 520, ... 33280, 66560, so the last try has room for 66560 characters,
    // past the 32767 of the longest path. A path that still fills it gives an empty answer.
    if (path.size() >= 65536) return {};
    path.resize(path.size() * 2);
  }
}

// The answer is the system's own priority class value; 0 means the call failed.
uint32_t TSystem::GetPriorityClass() { return ::GetPriorityClass(GetCurrentProcess()); }

void TSystem::SetPriorityClass(uint32_t priorityClass) { ::SetPriorityClass(GetCurrentProcess(), priorityClass); }

int TSystem::GetThreadPriority() { return ::GetThreadPriority(GetCurrentThread()); }

void TSystem::SetThreadPriority(int priority) { ::SetThreadPriority(GetCurrentThread(), priority); }

void TSystem::Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

uint64_t TSystem::TimeStampCounter() { return __rdtsc(); }

bool TSystem::CpuIdSupported() { return X86IdFlagToggles(); }

TCpuIdRegs TSystem::CpuId(uint32_t leaf) { return X86CpuId(leaf); }

int32_t TSystem::ProcessorCount() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  // The count of logical processors of this process's processor group, as GetSystemInfo reports
  // it.
  return static_cast<int32_t>(info.dwNumberOfProcessors);
}

namespace {

// A directory as a W function answers it into a buffer of MAX_PATH characters; empty on failure.
template <class F>
std::string Directory(F call) {
  // A buffer one character longer than the size passed leaves room for the terminator.
  wchar_t path[MAX_PATH + 1] = {};
  const UINT n = call(path, MAX_PATH);
  // An answer greater than MAX_PATH is the size the system needed, not a length, so it counts as
  // failure, just as 0 does.
  return n > 0 && n <= MAX_PATH ? ToUtf8(std::wstring_view(path, n)) : std::string();
}

// Windows Sockets 1.1 for the length of one call.
class TSockets {
public:
  // Started and stopped per object, so each network call below has its own WSAStartup, and
  // WSACleanup runs only when that startup succeeded.
  TSockets() {
    WSADATA data;
    FStarted = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  }
  ~TSockets() {
    if (FStarted) WSACleanup();
  }
  TSockets(const TSockets&) = delete;
  TSockets& operator=(const TSockets&) = delete;
  explicit operator bool() const { return FStarted; }

private:
  bool FStarted = false;
};

}  // namespace

std::string TSystem::WindowsDirectory() { return Directory([](wchar_t* p, UINT n) { return GetWindowsDirectoryW(p, n); }); }

std::string TSystem::SystemDirectory() { return Directory([](wchar_t* p, UINT n) { return GetSystemDirectoryW(p, n); }); }

std::string TSystem::TempPath() {
  // GetTempPathW takes the size before the buffer; the lambda swaps them to fit Directory.
  return Directory([](wchar_t* p, UINT n) { return static_cast<UINT>(GetTempPathW(n, p)); });
}

std::string TSystem::HostName() {
  const TSockets sockets;
  char name[256] = {};
  // The name buffer starts zeroed and one byte is kept back, so the text always ends in a
  // terminator.
  return sockets && gethostname(name, sizeof name - 1) == 0 ? name : "";
}

std::vector<std::string> TSystem::HostAddresses(const std::string& hostName) {
  std::vector<std::string> addresses;
  const TSockets sockets;
  const hostent* host = sockets ? gethostbyname(hostName.c_str()) : nullptr;
  // Only IPv4 answers are listed; any other address family gives an empty list.
  if (!host || host->h_addrtype != AF_INET) return addresses;
  for (char** entry = host->h_addr_list; *entry; ++entry) {
    in_addr address;
    // Each entry is copied into an in_addr rather than read in place, and inet_ntoa's text is
    // copied into the list at once.
    std::memcpy(&address, *entry, sizeof address);
    addresses.emplace_back(inet_ntoa(address));
  }
  return addresses;
}

std::vector<std::string> TSystem::InterfaceAddresses() {
  using TGetAdaptersInfo = ULONG(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
  static const auto getAdaptersInfo = SystemFunction<TGetAdaptersInfo>(L"iphlpapi.dll", "GetAdaptersInfo");
  std::vector<std::string> addresses;
  if (!getAdaptersInfo) return addresses;
  // The list may grow between the call that sizes it and the one that fills it.
  std::vector<IP_ADAPTER_INFO> buffer(1);
  // The loop runs until the buffer is large enough or three tries have failed. After an overflow,
  // the buffer grows to the number of records the reported byte size needs, plus one: 2.5 records'
  // worth of bytes becomes 3 records.
  ULONG result = ERROR_BUFFER_OVERFLOW;
  for (int tries = 0; tries < 3 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
    ULONG size = static_cast<ULONG>(buffer.size() * sizeof(IP_ADAPTER_INFO));
    result = getAdaptersInfo(buffer.data(), &size);
    if (result == ERROR_BUFFER_OVERFLOW) buffer.resize(size / sizeof(IP_ADAPTER_INFO) + 1);
  }
  if (result != NO_ERROR) return addresses;
  // The records form a linked list through Next, each with its own linked list of addresses.
  for (const IP_ADAPTER_INFO* adapter = buffer.data(); adapter; adapter = adapter->Next)
    for (const IP_ADDR_STRING* ip = &adapter->IpAddressList; ip; ip = ip->Next) {
      // strnlen keeps the read inside the fixed array even when the text has no terminator.
      const std::string text(ip->IpAddress.String, strnlen(ip->IpAddress.String, sizeof ip->IpAddress.String));
      if (!text.empty() && text != "0.0.0.0") addresses.push_back(text);
    }
  return addresses;
}

namespace {

using TQuery = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

// The file cache record as this process's system fills it: its SIZE_T fields are 8 bytes wide in a
// 64-bit process. The performance and processor records hold no such field and are the same in both.
struct TNativeFileCache {
  // The field order and widths have to match what the system writes; the static_assert below
  // checks the total size for both process widths.
  SIZE_T CurrentSize, PeakSize;
  ULONG PageFaultCount;
  SIZE_T MinimumWorkingSet, MaximumWorkingSet, CurrentSizeIncludingTransitionInPages, PeakSizeIncludingTransitionInPages;
  ULONG TransitionRePurposeCount, Flags;
};
static_assert(sizeof(TNativeFileCache) == (sizeof(void*) == 4 ? SystemInfoFileCacheSize : 64));

// The file cache record in the published 32-bit layout, each field saturated at 32 bits as the system
// itself answers a 32-bit program.
bool QueryFileCache(TQuery query, std::span<uint8_t> buffer) {
  // The caller's buffer has to hold the whole 32-bit record before the query runs.
  if (buffer.size() < SystemInfoFileCacheSize) return false;
  TNativeFileCache native{};
  ULONG returned = 0;
  if (query(SystemInfoFileCache, &native, sizeof native, &returned) != 0) return false;
  const uint64_t fields[] = {native.CurrentSize, native.PeakSize, native.PageFaultCount, native.MinimumWorkingSet,
                             native.MaximumWorkingSet, native.CurrentSizeIncludingTransitionInPages,
                             native.PeakSizeIncludingTransitionInPages, native.TransitionRePurposeCount, native.Flags};
  for (size_t i = 0; i < std::size(fields); ++i) {
    // Each field is clamped to 32 bits and packed in order at 4-byte steps. For example, a current
    // size of 5 GiB in a 64-bit process becomes 4294967295.
    const auto field = static_cast<uint32_t>(std::min<uint64_t>(fields[i], UINT32_MAX));
    std::memcpy(buffer.data() + i * sizeof field, &field, sizeof field);
  }
  return true;
}

}  // namespace

bool TSystem::QuerySystemInformation(uint32_t infoClass, std::span<uint8_t> buffer) {
  static const auto query = SystemFunction<TQuery>(L"ntdll.dll", "NtQuerySystemInformation");
  if (!query) return false;
  // Only the file cache class is converted; every other class is passed to the system as it
  // stands. Success means a status of 0 and nothing else.
  if (infoClass == SystemInfoFileCache) return QueryFileCache(query, buffer);
  ULONG returned = 0;
  return query(infoClass, buffer.data(), static_cast<ULONG>(buffer.size()), &returned) == 0;
}

TMemoryCounters TSystem::ReadMemoryCounters() {
  using TTickCount64 = ULONGLONG(WINAPI*)();
  static const auto tickCount64 = SystemFunction<TTickCount64>(L"kernel32.dll", "GetTickCount64");
  TMemoryCounters counters;
  // When the query fails, CameBackPages and PageReads keep their defaults, and the uptime and page
  // size are still filled in.
  std::vector<uint8_t> record(SystemInfoPerformanceSize);
  if (QuerySystemInformation(SystemInfoPerformance, record)) {
    uint32_t transitions = 0, reads = 0;
    std::memcpy(&transitions, record.data() + 68, sizeof transitions);
    std::memcpy(&reads, record.data() + 80, sizeof reads);
    counters.CameBackPages = transitions;
    counters.PageReads = reads;
  }
  // GetTickCount counts milliseconds in 32 bits, so it wraps after about 49.7 days of uptime.
  counters.UptimeMs = tickCount64 ? tickCount64() : GetTickCount();
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  counters.PageSize = info.dwPageSize;
  return counters;
}

uint32_t TSystem::ThreadCount() {
  // A thread snapshot with process id 0 covers the threads of every process in the system, not
  // only this one.
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  uint32_t count = 0;
  if (Thread32First(snapshot, &entry)) {
    // The first entry is counted as well, so the count stays 0 only when Thread32First fails.
    do ++count;
    while (Thread32Next(snapshot, &entry));
  }
  // The snapshot is closed only after it has been used; the early return above happens only when
  // no snapshot exists.
  CloseHandle(snapshot);
  return count;
}

void AttachParentConsole() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // An output handle that already works, such as a redirected file, is kept; only a null or
  // invalid one leads to the parent console.
  if (output && output != INVALID_HANDLE_VALUE) return;
  if (AttachConsole(ATTACH_PARENT_PROCESS)) (void)std::freopen("CONOUT$", "w", stdout);
}

}  // namespace platform::win32
