// The Windows kernel services against the real system (under Wine in CI): version, memory status,
// priorities, the time-stamp counter, the UTF-8/UTF-16 conversion, and the command line as a child run
// of this program, started with known arguments, reports it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/StateFiles.h"
#include "platform/win32/System.h"
#include "platform/win32/Utf16.h"

using namespace platform;
using platform::win32::TSystem;
using platform::win32::ToUtf16;
using platform::win32::ToUtf8;

namespace {

// The variable's presence is what turns a run of this program into child mode. RunChild sets it
// only around CreateProcessW, so the child inherits it and the parent's own tests never see it.
constexpr const wchar_t* ChildVariable = L"BRISKO_SYSTEM_TEST_REPORT";

// The child mode: runs before the test runner starts, writes what the service reports (the executable
// path, then one argument a line) to the file named by the variable, and ends the process there.
[[maybe_unused]] const bool ChildReported = [] {
  wchar_t report[4096];
  const DWORD n = GetEnvironmentVariableW(ChildVariable, report, 4096);
  // GetEnvironmentVariableW returns 0 when the variable is absent and a count at least the buffer
  // size when the value does not fit. In both cases the normal test run goes ahead, so a truncated
  // path is never written to.
  if (n == 0 || n >= 4096) return false;
  // The report comes from the service itself, not the raw API, because that output is what the
  // parent checks.
  TSystem system;
  std::string text = system.ExecutablePath() + "\n";
  for (const std::string& arg : system.CommandLineArgs()) text += arg + "\n";
  // The file is opened in binary mode so each "\n" reaches it unchanged. RunChild splits on '\n'
  // alone, and a text-mode "\r\n" would leave a '\r' on every line.
  FILE* file = _wfopen(report, L"wb");
  if (file) {
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);
  }
  // The child ends here, before the test runner starts. Exit code 1 when the file could not be
  // opened makes the parent's exit-code check fail.
  ExitProcess(file ? 0 : 1);
}();

// On a failed conversion the failure is recorded against the calling test and the output stays
// untouched, so an empty string comes back.
std::wstring Wide(const std::string& text) {
  std::wstring wide;
  EXPECT_TRUE(ToUtf16(text, wide)) << text;
  return wide;
}

std::string ReadFileText(const std::wstring& path) {
  std::string text;
  FILE* file = _wfopen(path.c_str(), L"rb");
  // A missing file gives empty text, which RunChild turns into no lines, and the caller's size
  // assertion then fails.
  if (!file) return text;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  fclose(file);
  return text;
}

// Runs program with the command line tail, the report variable set; the report's lines.
std::vector<std::string> RunChild(const std::wstring& program, const std::wstring& tail, const std::wstring& report) {
  // The variable is set in this process so the child, started with a null environment block,
  // inherits it. It is cleared straight after, whether or not the start succeeded.
  SetEnvironmentVariableW(ChildVariable, report.c_str());
  // The program path is quoted so spaces in it stay one token. The tail is appended verbatim so
  // the child parses exactly the quoting the test wrote.
  std::wstring commandLine = L"\"" + program + L"\" " + tail;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command-line buffer, hence the mutable std::wstring data().
  // No handles are inherited and the parent's environment and directory are used.
  const BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                      &startup, &process);
  SetEnvironmentVariableW(ChildVariable, nullptr);
  EXPECT_TRUE(started) << "error " << GetLastError();
  if (!started) return {};
  // The wait is bounded at 60 seconds, so a hung child fails the test instead of blocking the
  // whole run.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  // The code starts at 1, so if GetExitCodeProcess fails the check below still fails.
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::vector<std::string> lines;
  const std::string text = ReadFileText(report);
  // Only text ended by '\n' forms a line, so a trailing fragment is dropped. Empty lines are kept,
  // for example "a\n\nb\n" gives "a", "", "b", and the empty-argument check depends on this.
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) lines.push_back(text.substr(at, end - at));
  DeleteFileW(report.c_str());
  return lines;
}

std::wstring ThisProgram() {
  // 32768 wide characters covers the longest extended-length path. The string is then cut to the
  // returned count, which excludes the terminator.
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  // The returned length excludes the terminator and the path ends in a backslash, so callers
  // append file names directly. A failure returns 0 and so an empty string.
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  return std::wstring(temp, n);
}

bool EndsWithExe(const std::string& path) {
  // Only the last four characters are compared, case-insensitively, so "APP.EXE" passes. Anything
  // shorter fails outright.
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return tail == ".exe";
}

}  // namespace

TEST(SystemTest, VersionIsTheNtFamily) {
  TSystem system;
  TVersionInfo info;
  ASSERT_TRUE(system.GetVersion(info));
  EXPECT_EQ(info.PlatformId, PlatformWin32NT);
  EXPECT_GE(info.MajorVersion, 5u);
  EXPECT_GT(info.BuildNumber, 0u);
}

TEST(SystemTest, MemoryStatusHasTotalsAndAvailableBelowThem) {
  TSystem system;
  const TMemoryStatus m = system.GetMemoryStatus();
  EXPECT_GT(m.TotalPhys, 0u);
  EXPECT_LE(m.AvailPhys, m.TotalPhys);
  EXPECT_GT(m.TotalPageFile, 0u);
  EXPECT_LE(m.AvailPageFile, m.TotalPageFile);
  EXPECT_LE(m.MemoryLoad, 100u);
  // A 32-bit process has 2 GiB of address space, or up to 4 GiB when large-address aware; a 64-bit
  // one 8 TiB (Windows 7) to 128 TiB.
  EXPECT_GE(m.TotalVirtual, 1ull << 30);
  // The upper bound is chosen by pointer size: 4 GiB for a 32-bit build, 128 TiB for a 64-bit one.
  EXPECT_LE(m.TotalVirtual, sizeof(void*) == 4 ? 4ull << 30 : 128ull << 40);
  EXPECT_GT(m.AvailVirtual, 0u);
  EXPECT_LT(m.AvailVirtual, m.TotalVirtual) << "this program itself uses some";
}

TEST(SystemTest, ExecutablePathNamesThisProgram) {
  TSystem system;
  const std::string path = system.ExecutablePath();
  ASSERT_TRUE(EndsWithExe(path)) << path;
  EXPECT_NE(GetFileAttributesW(Wide(path).c_str()), INVALID_FILE_ATTRIBUTES) << path;
}

TEST(SystemTest, ArgumentsFollowTheCommandLineRulesWithoutTheProgramName) {
  // The process id in the report name keeps parallel runs sharing one temp folder from using the
  // same file.
  const std::wstring report = TempFolder() + L"brisko-args-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  const std::vector<std::string> lines =
      RunChild(ThisProgram(), L"/LOAD \"两 个\" \"say \\\"hi\\\"\" \"\" back\\slash", report);
  ASSERT_GE(lines.size(), 1u);
  EXPECT_TRUE(EndsWithExe(lines[0])) << lines[0];
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"/LOAD", "两 个", "say \"hi\"", "", "back\\slash"}));
}

TEST(SystemTest, PrioritiesAreSetAndRestored) {
  TSystem system;
  const uint32_t processClass = system.GetPriorityClass();
  const int threadPriority = system.GetThreadPriority();
  ASSERT_NE(processClass, 0u);
  system.SetPriorityClass(HIGH_PRIORITY_CLASS);
  system.SetThreadPriority(THREAD_PRIORITY_HIGHEST);
  EXPECT_EQ(system.GetPriorityClass(), static_cast<uint32_t>(HIGH_PRIORITY_CLASS));
  EXPECT_EQ(system.GetThreadPriority(), THREAD_PRIORITY_HIGHEST);
  // What the clock measurement asks for.
  system.SetPriorityClass(RealtimePriorityClass);
  system.SetThreadPriority(ThreadPriorityTimeCritical);
  EXPECT_EQ(system.GetThreadPriority(), ThreadPriorityTimeCritical);
  // Restored in reverse order of setting: thread priority first, then class.
  system.SetThreadPriority(threadPriority);
  system.SetPriorityClass(processClass);
  EXPECT_EQ(system.GetPriorityClass(), processClass);
  EXPECT_EQ(system.GetThreadPriority(), threadPriority);
}

TEST(SystemTest, TimeStampCounterAdvancesAcrossASleep) {
  TSystem system;
  const uint64_t before = system.TimeStampCounter();
  system.Sleep(10);
  const uint64_t after = system.TimeStampCounter();
  EXPECT_GT(after, before);
  EXPECT_GT(after - before, 10000u) << "more than 1 MHz over 10 ms";
}

TEST(SystemTest, TextConvertsBothWaysAndMalformedUtf8IsRefused) {
  std::wstring wide = L"kept";
  // The input mixes three-byte characters, ASCII and a four-byte character, which must become a
  // surrogate pair.
  ASSERT_TRUE(ToUtf16("内存 A😀", wide));
  EXPECT_EQ(wide, std::wstring(L"\u5185\u5b58 A\xd83d\xde00"));
  EXPECT_EQ(ToUtf8(wide), "内存 A😀");
  // Empty input succeeds and replaces the earlier contents with an empty string.
  ASSERT_TRUE(ToUtf16("", wide));
  EXPECT_TRUE(wide.empty());
  EXPECT_EQ(ToUtf8(L""), "");

  wide = L"kept";
  // Each string is malformed differently: a cut-off sequence, an invalid byte, an encoded
  // surrogate and an overlong form. The split literal stops "b" being read as part of the hex
  // escape.
  for (const char* bad : {"\xc3", "a\xff" "b", "\xed\xa0\x80", "\xc0\xaf"}) {
    EXPECT_FALSE(ToUtf16(bad, wide)) << bad;
    // A refused conversion leaves the output exactly as it was.
    EXPECT_EQ(wide, L"kept");
  }
  // The unpaired surrogate becomes the replacement character's three UTF-8 bytes rather than
  // failing the conversion.
  EXPECT_EQ(ToUtf8(std::wstring(L"a\xd800" L"b")), "a\xef\xbf\xbd" "b") << "an unpaired surrogate";
  EXPECT_EQ(ToUtf8(std::wstring(L"a\0b", 3)), std::string("a\0b", 3)) << "the whole view, not up to a terminator";
}

TEST(SystemTest, MachineFactsComeFromTheProcessorAndTheSystem) {
  TSystem system;
  ASSERT_TRUE(system.CpuIdSupported()) << "every i686 processor has CPUID";
  const TCpuIdRegs leaf0 = system.CpuId(0);
  // Leaf 0 reports the highest standard leaf in EAX and the vendor string in EBX, EDX, ECX.
  EXPECT_GE(leaf0.EAX, 1u);
  for (uint32_t word : {leaf0.EBX, leaf0.EDX, leaf0.ECX})
    for (int shift = 0; shift < 32; shift += 8) EXPECT_TRUE(isprint((word >> shift) & 0xFF)) << "the vendor's letters";
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  EXPECT_EQ(system.ProcessorCount(), static_cast<int32_t>(info.dwNumberOfProcessors));

  const std::string windows = system.WindowsDirectory();
  EXPECT_NE(GetFileAttributesW(Wide(windows).c_str()), INVALID_FILE_ATTRIBUTES) << windows;
  // rfind with start 0 is a starts-with test: the system directory must begin with the Windows
  // directory.
  EXPECT_EQ(system.SystemDirectory().rfind(windows, 0), 0u) << system.SystemDirectory();
  EXPECT_NE(GetFileAttributesW(Wide(system.TempPath()).c_str()), INVALID_FILE_ATTRIBUTES) << system.TempPath();

  EXPECT_FALSE(system.HostName().empty());
  const std::vector<std::string> loopback = system.HostAddresses("localhost");
  EXPECT_NE(std::find(loopback.begin(), loopback.end(), "127.0.0.1"), loopback.end());
}

TEST(SystemTest, SystemQueriesAnswerInTheirLayouts) {
  TSystem system;
  std::vector<uint8_t> perf(SystemInfoPerformanceSize), cache(SystemInfoFileCacheSize),
      cpu(SystemInfoProcessorTimesSize * static_cast<size_t>(system.ProcessorCount()));
  ASSERT_TRUE(system.QuerySystemInformation(SystemInfoPerformance, perf));
  ASSERT_TRUE(system.QuerySystemInformation(SystemInfoFileCache, cache));
  ASSERT_TRUE(system.QuerySystemInformation(SystemInfoProcessorTimes, cpu));
  uint32_t available;
  std::memcpy(&available, perf.data() + 44, sizeof available);
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // The count is widened before multiplying, so many pages times the page size cannot overflow 32
  // bits.
  const uint64_t availableBytes = uint64_t{available} * info.dwPageSize;
  EXPECT_GT(availableBytes, 0u) << "available pages";
  EXPECT_LE(availableBytes, system.GetMemoryStatus().TotalPhys);
  uint32_t cacheSize, cachePeak;
  std::memcpy(&cacheSize, cache.data(), sizeof cacheSize);
  std::memcpy(&cachePeak, cache.data() + 4, sizeof cachePeak);
  EXPECT_LE(cacheSize, cachePeak) << "the cache's size, then its peak";
  int64_t idle;
  // The first 8 bytes of the first processor's record are read as a signed 64-bit count.
  std::memcpy(&idle, cpu.data(), sizeof idle);
  EXPECT_GT(idle, 0) << "the first processor has idled";
  EXPECT_FALSE(system.QuerySystemInformation(SystemInfoPerformance, std::span<uint8_t>(perf.data(), 8))) << "too small";
  EXPECT_GE(system.ThreadCount(), 1u) << "this thread at least";
}

TEST(Win32System, MemoryCountersRunOnFromTheSystemsOwnRecord) {
  platform::win32::TSystem system;
  const platform::TMemoryCounters first = system.ReadMemoryCounters();
  const platform::TMemoryCounters second = system.ReadMemoryCounters();
  EXPECT_GE(second.CameBackPages, first.CameBackPages);
  EXPECT_GE(second.UptimeMs, first.UptimeMs);
  EXPECT_GT(first.UptimeMs, 0u);
  // The counters are read twice, and each must not go backwards.
  EXPECT_EQ(first.PageSize, 4096u);
  EXPECT_FALSE(first.HasStall);
}

TEST(Win32System, StateFilesAreReplacedWholeAndSetAsideBesideThemselves) {
  platform::win32::TStateFiles files;
  const std::string name = "test-" + std::to_string(GetCurrentProcessId()) + ".csv";
  std::string text;
  // Before any write, a read reports Missing rather than empty text.
  EXPECT_EQ(files.Read(name, 100, text), platform::TStateRead::Missing);
  ASSERT_TRUE(files.Write(name, "a,b\n"));
  // The second write replaces the first whole, so the read below returns only "c,d\n".
  ASSERT_TRUE(files.Write(name, "c,d\n"));
  // A 3-byte limit under the 4-byte content gives Unusable, not truncated text.
  EXPECT_EQ(files.Read(name, 3, text), platform::TStateRead::Unusable);
  EXPECT_EQ(files.Read(name, 100, text), platform::TStateRead::Ok);
  EXPECT_EQ(text, "c,d\n");
  EXPECT_NE(files.PathOf(name).find("\\Brisko\\"), std::string::npos);
  // SetAside moves the file beside itself with ".damaged" appended, after which the name reads as
  // Missing. The aside copy is deleted at the end.
  const std::string aside = files.SetAside(name);
  EXPECT_EQ(aside, files.PathOf(name) + ".damaged");
  EXPECT_EQ(files.Read(name, 100, text), platform::TStateRead::Missing);
  DeleteFileW(platform::win32::Wide(aside).c_str());
}
