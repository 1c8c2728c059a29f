// The processes service on Windows (the mapping is described in Processes.h).
#include "platform/win32/Processes.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <iterator>
#include <vector>

#include "platform/win32/DynamicLibrary.h"
#include "platform/win32/Utf16.h"

namespace platform::win32 {

namespace {

using TEnumProcesses = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
using TGetImageName = DWORD(WINAPI*)(HANDLE, wchar_t*, DWORD);
using TSetFileCacheSize = BOOL(WINAPI*)(SIZE_T, SIZE_T, DWORD);
using TNtSetSystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG);
using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);

// The information classes and memory-list commands of NtSetSystemInformation.
constexpr ULONG SystemMemoryListInformation = 80;
constexpr ULONG SystemCombinePhysicalMemoryInformation = 130;
constexpr ULONG SystemRegistryReconciliationInformation = 155;
constexpr int MemoryFlushModifiedList = 3;
constexpr int MemoryPurgeStandbyList = 4;
constexpr int MemoryPurgeLowPriorityStandbyList = 5;

// EmptyArea passes this zeroed, so Handle is null and Flags is 0; its size is the length handed
// over with SystemCombinePhysicalMemoryInformation.
struct TMemoryCombineInformation {
  HANDLE Handle;
  ULONG_PTR PagesCombined;
  ULONG Flags;
};

// The running system's version as major * 100 + minor (601 for Windows 7), whatever the manifest says.
unsigned SystemVersion() {
  // Looked up once through the static. A missing export or a nonzero status gives 0, which fails
  // every version threshold in SystemHasArea. Windows 10 (major 10, minor 0) gives 1000, which
  // meets the CombinedPages threshold.
  static const auto getVersion = SystemFunction<TRtlGetVersion>(L"ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!getVersion || getVersion(&version) != 0) return 0;
  return version.dwMajorVersion * 100 + version.dwMinorVersion;
}

// Whether the program's token has the privilege, enabled or not.
bool TokenHasPrivilege(const wchar_t* name) {
  LUID wanted{};
  HANDLE token = nullptr;
  // Short-circuit: a failed lookup skips OpenProcessToken, and a failed open leaves token null, so
  // both paths return before any handle needs closing.
  if (!LookupPrivilegeValueW(nullptr, name, &wanted) || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
    return false;
  DWORD size = 0;
  // This first call has no buffer and only reports the size it needs, so its failure is expected
  // and ignored. A size of 0 means the token could not be queried at all.
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<uint8_t> buffer(size);
  bool found = false;
  if (size && GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    // Only the LUID is compared and the Attributes are ignored, so a privilege that is present but
    // disabled still counts. That is why AreaSupport can report Offered before EnablePrivilege has
    // run.
    for (DWORD k = 0; k < privileges->PrivilegeCount && !found; ++k) {
      const LUID& luid = privileges->Privileges[k].Luid;
      found = luid.LowPart == wanted.LowPart && luid.HighPart == wanted.HighPart;
    }
  }
  CloseHandle(token);
  return found;
}

bool SetSystemInformation(ULONG infoClass, void* data, ULONG size) {
  static const auto setInformation = SystemFunction<TNtSetSystemInformation>(L"ntdll.dll", "NtSetSystemInformation");
  // NTSTATUS values of 0 or above are success and negative ones are errors. A missing ntdll export
  // gives false.
  return setInformation && setInformation(infoClass, data, size) >= 0;
}

// The command is passed by the address of the parameter, which stays valid for the whole call.
bool PurgeMemoryList(int command) { return SetSystemInformation(SystemMemoryListInformation, &command, sizeof command); }

TSetFileCacheSize FileCacheSizeSetter() {
  static const auto setFileCacheSize = SystemFunction<TSetFileCacheSize>(L"kernel32.dll", "SetSystemFileCacheSize");
  return setFileCacheSize;
}

// Whether the running system has the area at all. A system that does not may still answer success
// for an information class it does not know (Wine does).
bool SystemHasArea(TMemoryArea area) {
  // The thresholds are 1000 for CombinedPages and 603 for RegistryCache. The three memory lists
  // fall to 600. FileCache depends only on kernel32 exporting the setter.
  switch (area) {
    case TMemoryArea::WorkingSets:
      return true;
    case TMemoryArea::FileCache:
      return FileCacheSizeSetter() != nullptr;
    case TMemoryArea::CombinedPages:
      return SystemVersion() >= 1000;
    case TMemoryArea::RegistryCache:
      return SystemVersion() >= 603;
    default:
      return SystemVersion() >= 600;
  }
}

}  // namespace

// The checks run in this order: system support first, then the privilege. FileCache needs
// SeIncreaseQuotaPrivilege and every other area needs SeProfileSingleProcessPrivilege.
TAreaSupport TProcesses::AreaSupport(TMemoryArea area) {
  if (area == TMemoryArea::WorkingSets) return TAreaSupport::Offered;
  if (!SystemHasArea(area)) return TAreaSupport::NeedsNewerSystem;
  const wchar_t* privilege = area == TMemoryArea::FileCache ? L"SeIncreaseQuotaPrivilege" : L"SeProfileSingleProcessPrivilege";
  return TokenHasPrivilege(privilege) ? TAreaSupport::Offered : TAreaSupport::NeedsRights;
}

bool TProcesses::EmptyArea(TMemoryArea area) {
  // This check also guarantees that FileCacheSizeSetter() is non-null before it is called below.
  if (!SystemHasArea(area)) return false;
  switch (area) {
    case TMemoryArea::FileCache:
      // Passing -1 as both the minimum and the maximum asks the system to remove as many pages as
      // it can from the file cache.
      return FileCacheSizeSetter()(static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1), 0) != FALSE;
    case TMemoryArea::ModifiedList:
      return PurgeMemoryList(MemoryFlushModifiedList);
    case TMemoryArea::StandbyList:
      return PurgeMemoryList(MemoryPurgeStandbyList);
    case TMemoryArea::LowPriorityStandbyList:
      return PurgeMemoryList(MemoryPurgeLowPriorityStandbyList);
    case TMemoryArea::CombinedPages: {
      TMemoryCombineInformation combine{};
      return SetSystemInformation(SystemCombinePhysicalMemoryInformation, &combine, sizeof combine);
    }
    case TMemoryArea::RegistryCache:
      return SetSystemInformation(SystemRegistryReconciliationInformation, nullptr, 0);
    // Working sets are emptied one process at a time through EmptyWorkingSet, so this area has
    // nothing to do here.
    case TMemoryArea::WorkingSets:
      break;
  }
  return false;
}

bool TProcesses::ProcessUsage(uintptr_t process, uint64_t& workingSet, uint64_t& processorTime) {
  // PROCESS_MEMORY_COUNTERS; psapi.h would rename this class's own functions (K32EnumProcesses).
  struct TMemoryCounters {
    DWORD cb, PageFaultCount;
    SIZE_T PeakWorkingSetSize, WorkingSetSize, QuotaPeakPagedPoolUsage, QuotaPagedPoolUsage, QuotaPeakNonPagedPoolUsage,
        QuotaNonPagedPoolUsage, PagefileUsage, PeakPagefileUsage;
  };
  using TGetMemoryInfo = BOOL(WINAPI*)(HANDLE, TMemoryCounters*, DWORD);
  static const auto memoryInfo = SystemFunction<TGetMemoryInfo>(L"PSAPI.dll", "GetProcessMemoryInfo");
  const auto handle = reinterpret_cast<HANDLE>(process);
  TMemoryCounters counters{};
  counters.cb = sizeof counters;
  FILETIME created, exited, kernel, user;
  // If either query fails, the function returns false and leaves both outputs unchanged.
  if (!memoryInfo || !memoryInfo(handle, &counters, sizeof counters) || !GetProcessTimes(handle, &created, &exited, &kernel, &user))
    return false;
  // Joins the FILETIME halves into one 64-bit count of 100-nanosecond units. For example, high 1
  // and low 0 give 4294967296.
  const auto ticks = [](const FILETIME& t) { return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime; };
  workingSet = counters.WorkingSetSize;
  processorTime = ticks(kernel) + ticks(user);
  return true;
}

bool TProcesses::HasProgramName(uintptr_t process, uint32_t, const std::vector<std::string>& names) {
  static const auto imageName = SystemFunction<TGetImageName>(L"PSAPI.dll", "GetProcessImageFileNameW");
  // The size passed is in characters (std::size), not bytes. A path that does not fit makes the
  // call fail, and the process then counts as not matching.
  wchar_t path[MAX_PATH * 2]{};
  if (!imageName || !imageName(reinterpret_cast<HANDLE>(process), path, static_cast<DWORD>(std::size(path)))) return false;
  // The returned path is in device form. Only the text after the last backslash is compared, and
  // the pid parameter is not used.
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  const wchar_t* file = slash ? slash + 1 : path;
  for (const std::string& name : names)
    if (lstrcmpiW(file, Wide(name).c_str()) == 0) return true;
  return false;
}

TPrivilegeResult TProcesses::EnablePrivilege(const std::string& name) {
  std::wstring wide;
  HANDLE token = nullptr;
  if (!ToUtf16(name, wide) || !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return {};
  TPrivilegeResult result;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueW(nullptr, wide.c_str(), &privileges.Privileges[0].Luid)) {
    TOKEN_PRIVILEGES previous{};
    DWORD length = sizeof previous;
    // AdjustTokenPrivileges can succeed without assigning anything. GetLastError is therefore read
    // immediately afterwards, before CloseHandle can overwrite it.
    result.Succeeded = AdjustTokenPrivileges(token, FALSE, &privileges, sizeof previous, &previous, &length) != FALSE;
    // Success that did not assign the privilege: the user does not have it.
    result.Held = result.Succeeded && GetLastError() != ERROR_NOT_ALL_ASSIGNED;
  }
  CloseHandle(token);
  return result;
}

bool TProcesses::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t& returned) {
  static const auto enumProcesses = SystemFunction<TEnumProcesses>(L"PSAPI.dll", "EnumProcesses");
  DWORD filled = 0;
  // Both bytes and filled count bytes, not entries, so returned for 10 processes is 40.
  if (!enumProcesses || !enumProcesses(reinterpret_cast<DWORD*>(ids), bytes, &filled)) return false;
  returned = filled;
  return true;
}

uintptr_t TProcesses::OpenProcess(uint32_t access, uint32_t pid) {
  // The handle cannot be inherited. A failed open gives 0.
  return reinterpret_cast<uintptr_t>(::OpenProcess(access, FALSE, pid));
}

bool TProcesses::EmptyWorkingSet(uintptr_t process) {
  // Passing -1 for both sizes removes as many pages as possible from the process's working set.
  return SetProcessWorkingSetSize(reinterpret_cast<HANDLE>(process), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1)) != FALSE;
}

void TProcesses::CloseProcess(uintptr_t process) { CloseHandle(reinterpret_cast<HANDLE>(process)); }

uintptr_t TProcesses::CommitBlock(uint32_t bytes) {
  // A failure gives 0, so callers can tell a block that could not be committed from one that was.
  void* block = VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE | PAGE_NOCACHE);
  if (!block) return 0;
  // Writing every byte makes the system back each page with physical memory.
  std::memset(block, 0, bytes);
  return reinterpret_cast<uintptr_t>(block);
}

// MEM_RELEASE requires a size of 0 and the exact base address that VirtualAlloc returned.
void TProcesses::ReleaseBlock(uintptr_t block) { VirtualFree(reinterpret_cast<void*>(block), 0, MEM_RELEASE); }

}  // namespace platform::win32
