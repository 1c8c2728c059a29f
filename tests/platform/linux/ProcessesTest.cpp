// Trimming on Linux against real processes and the real helper: a child that has read a mapped file
// is paged out when the right is there and left alone when it is not, also through the elevated
// helper; the helper refuses what it did not hand out, and deep-trim blocks that would cross a memory
// cgroup's limit.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/capability.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "helper/Helper.h"
#include "platform/linux/ProcText.h"
#include "platform/linux/Processes.h"
#include "platform/linux/Trim.h"

using namespace platform;
using namespace platform::linux;
namespace fs = std::filesystem;

namespace {

constexpr size_t MiB = 1u << 20;
constexpr size_t FileBytes = 32 * MiB;
constexpr uid_t User = 65534, OtherUser = 65533;

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A child process, run as uid as a program that user started, that does its work and waits to be ended.
class TChild {
public:
  TChild(uid_t uid, const std::function<void()>& work) {
    int ready[2];
    if (pipe(ready) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      if (uid != 0 && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(1);
      prctl(PR_SET_DUMPABLE, 1);  // changing the user made it undumpable, which only root may trace
      work();
      (void)!write(ready[1], "r", 1);
      for (;;) pause();
    }
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
  }
  ~TChild() {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  pid_t Pid() const { return FPid; }

private:
  pid_t FPid = -1;
};

// A child that maps a file and reads every page of it.
class TFileReader : public TChild {
public:
  explicit TFileReader(const std::string& path, uid_t uid = 0)
      : TChild(uid, [&path] {
          const void* map = mmap(nullptr, FileBytes, PROT_READ, MAP_SHARED, open(path.c_str(), O_RDONLY), 0);
          if (map == MAP_FAILED) _exit(1);
          volatile unsigned sum = 0;
          for (size_t at = 0; at < FileBytes; at += 4096) sum = sum + static_cast<const unsigned char*>(map)[at];
        }),
        FBefore(ResidentFileBytes()) {}
  uint64_t ResidentFileBytes() const { return ProcFieldBytes(ReadText("/proc/" + std::to_string(Pid()) + "/status"), "RssFile"); }
  bool Read() const { return FBefore > FileBytes * 9 / 10; }
  bool PagedOut() const { return ResidentFileBytes() < FBefore / 10; }

private:
  uint64_t FBefore;
};

class ProcessesTest : public ::testing::Test {
protected:
  void SetUp() override {
    FFile = MakeFile("root", 0);
    FUserFile = MakeFile("user", User);
    FOtherFile = MakeFile("other", OtherUser);
  }
  void TearDown() override {
    for (const fs::path& file : {FFile, FUserFile, FOtherFile}) fs::remove(file);
  }

  // A file of FileBytes, mode 0644, owned by uid.
  static fs::path MakeFile(const std::string& name, uid_t uid) {
    fs::path file = fs::temp_directory_path() / ("brisko-trim-" + name + "-" + std::to_string(getpid()));
    // On disk, not tmpfs: shared memory pages have nowhere to go without swap.
    if (fs::exists("/var/tmp")) file = "/var/tmp" / file.filename();
    std::ofstream out(file, std::ios::binary);
    const std::string megabyte(MiB, 'x');
    for (size_t i = 0; i < FileBytes / MiB; ++i) out << megabyte;
    out.close();
    chmod(file.c_str(), 0644);
    if (chown(file.c_str(), uid, uid) != 0) ADD_FAILURE() << "cannot give " << file << " to " << uid;
    return file;
  }

  // Trims the process pid as the program's quick trim does, in a fresh helper.
  static bool Trim(TProcesses& processes, pid_t pid) {
    const uintptr_t process = processes.OpenProcess(ProcessSetQuota | ProcessQueryLimitedInformation, static_cast<uint32_t>(pid));
    const bool trimmed = process && processes.EmptyWorkingSet(process);
    if (process) processes.CloseProcess(process);
    return trimmed;
  }

  fs::path FFile, FUserFile, FOtherFile;
};

// Root with every capability a trim needs in its bounding set (containers often leave some out).
bool RootWithTrimCapabilities() {
  for (int cap : {CAP_SYS_NICE, CAP_SYS_PTRACE, CAP_FOWNER})
    if (prctl(PR_CAPBSET_READ, cap, 0, 0, 0) != 1) return false;
  return getuid() == 0;
}

// The real user of this process's child brisko-helper; -1 when there is none.
long HelperUid() {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "status");
    std::string name;
    long parent = -1, uid = -1;
    for (std::string line, key; std::getline(in, line);) {
      std::istringstream fields(line);
      fields >> key;
      if (key == "Name:") fields >> name;
      if (key == "PPid:") fields >> parent;
      if (key == "Uid:") fields >> uid;
    }
    if (name == "brisko-helper" && parent == getpid()) return uid;
  }
  return -1;
}

// Runs check in a child process; its answer becomes the exit status.
int InChild(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) _exit(check());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

TEST_F(ProcessesTest, RootReachesEveryProcessAndListsNoKernelThread) {
  if (!RootWithTrimCapabilities()) GTEST_SKIP() << "needs root with the trimming capabilities";
  TFileReader reader(FFile);
  ASSERT_TRUE(reader.Read());

  TProcesses processes({"/nonexistent/brisko-helper", BRISKO_HELPER});
  processes.BeginTrim(false);
  ASSERT_TRUE(processes.HasHelper());
  EXPECT_TRUE(processes.EnablePrivilege("SeDebugPrivilege").Held);
  std::vector<uint32_t> ids(1 << 16);
  uint32_t returned = 0;
  ASSERT_TRUE(processes.EnumProcesses(ids.data(), static_cast<uint32_t>(ids.size() * 4), returned));
  ids.resize(returned / 4);
  EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(reader.Pid())), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), static_cast<uint32_t>(getpid())), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 2u), ids.end());  // kthreadd

  EXPECT_TRUE(Trim(processes, reader.Pid()));
  EXPECT_TRUE(reader.PagedOut());
  processes.EndTrim();
  EXPECT_FALSE(processes.HasHelper());
}

TEST_F(ProcessesTest, WithoutTheRightNothingIsReportedDoneAndARefusedRouteIsNotAskedAgain) {
  if (!RootWithTrimCapabilities()) GTEST_SKIP() << "needs root with the trimming capabilities";
  TFileReader reader(FFile);
  // Root without CAP_SYS_NICE: the helper started from here cannot get it either, and the
  // administrator's route refuses (the password dialog dismissed).
  const fs::path asked = fs::temp_directory_path() / ("brisko-asked-" + std::to_string(getpid()));
  EXPECT_EQ(InChild([&] {
              if (prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0) != 0) return 10;
              TProcesses processes({BRISKO_HELPER}, {{"/bin/sh", "-c", "echo >>" + asked.string() + "; exit 127"}, {}});
              processes.BeginTrim(true);
              const TPrivilegeResult privilege = processes.EnablePrivilege("SeDebugPrivilege");
              if (privilege.Succeeded || privilege.Held) return 11;
              if (Trim(processes, reader.Pid())) return 12;
              if (!processes.HasHelper()) return 13;  // the direct helper is back for the deep trim's blocks
              processes.EndTrim();
              processes.BeginTrim(true);
              return processes.EnablePrivilege("SeDebugPrivilege").Held ? 14 : 0;
            }),
            0);
  EXPECT_FALSE(reader.PagedOut());
  EXPECT_EQ(ReadText(asked), "\n");  // refused once, not asked again
  fs::remove(asked);
}

// Each route reaches what its rule allows: the user's program gives back the pages of the user's
// file; another user's program, and a root-owned file the user's program maps, only through the
// administrator's route, which the automatic trim never asks for.
TEST_F(ProcessesTest, EachRouteReachesWhatItsRuleAllows) {
  if (!RootWithTrimCapabilities()) GTEST_SKIP() << "needs root with the trimming capabilities";
  const fs::path folder = fs::temp_directory_path() / ("brisko-caps-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path copy = folder / "brisko-helper";
  fs::copy_file(BRISKO_HELPER, copy, fs::copy_options::overwrite_existing);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  cap_t caps = cap_from_text("cap_sys_nice,cap_sys_ptrace,cap_fowner=ep");
  const bool fileCaps = caps && cap_set_file(copy.c_str(), caps) == 0;
  cap_free(caps);

  // Started as root with the asking user named and the action's argument, as pkexec starts it.
  const auto pkexec = [](const char* action) { return THelperCommand{"/usr/bin/env", "PKEXEC_UID=65534", BRISKO_HELPER, action}; };
  struct TRoute {
    const char* Name;
    bool AsUser, MayAsk, All;  // the program runs as the user; the user started the trim; every process
    std::vector<std::string> Direct;
    TElevatedHelpers Elevated;
  };
  std::vector<TRoute> routes{{"automatic: pkexec own", false, false, false, {"/nonexistent"}, {pkexec("all"), pkexec("own")}},
                             {"administrator", false, true, true, {"/nonexistent"}, {pkexec("all"), {}}}};
  if (fileCaps) routes.push_back({"file capabilities", true, true, false, {copy.string()}, {}});
  for (const TRoute& route : routes) {
    SCOPED_TRACE(route.Name);
    const TFileReader own(FUserFile, User), ownRoot(FFile, User), other(FOtherFile, OtherUser);
    ASSERT_TRUE(own.Read() && ownRoot.Read() && other.Read());
    EXPECT_EQ(InChild([&] {
                if (route.AsUser && (setgroups(0, nullptr) != 0 || setgid(User) != 0 || setuid(User) != 0)) return 10;
                TProcesses processes(route.Direct, route.Elevated);
                processes.BeginTrim(route.MayAsk);
                if (processes.EnablePrivilege("SeDebugPrivilege").Held != route.All || HelperUid() != User) return 11;
                std::vector<uint32_t> ids;
                const bool listed = ReadProcessList(processes, ids) && std::count(ids.begin(), ids.end(), uint32_t(other.Pid()));
                if (listed != route.All) return 12;
                // Only the administrator's route drops the page cache; the trims after it still run.
                const bool droppable = access("/proc/sys/vm/drop_caches", W_OK) == 0;
                if (processes.EmptyArea(TMemoryArea::FileCache) != (route.All && droppable)) return 13;
                for (const TFileReader* reader : {&own, &ownRoot, &other}) Trim(processes, reader->Pid());
                return 0;
              }),
              0);
    EXPECT_TRUE(own.PagedOut());
    EXPECT_EQ(ownRoot.PagedOut(), route.All);
    EXPECT_EQ(other.PagedOut(), route.All);
  }
  fs::remove_all(folder);
}

TEST(Helper, RefusesWhatItDidNotHandOut) {
  helper::THelper server(TReach::All, getuid());
  std::vector<uint32_t> ids;
  auto ask = [&](THelperOp op, uint32_t argument) { return server.Answer({op, argument}, ids).Result; };
  EXPECT_EQ(ask(THelperOp::TrimProcess, 1), 0u);
  EXPECT_EQ(ask(THelperOp::CloseProcess, 7), 0u);
  EXPECT_EQ(ask(THelperOp::ReleaseBlock, 1), 0u);
  EXPECT_EQ(ask(THelperOp::OpenProcess, 0), 0u);
  EXPECT_EQ(ask(THelperOp::OpenProcess, 2), 0u);          // a kernel thread
  EXPECT_EQ(ask(THelperOp::OpenProcess, 1u << 30), 0u);   // beyond any PID
  EXPECT_EQ(ask(static_cast<THelperOp>(99), 0), 0u);
  EXPECT_EQ(ask(THelperOp::CommitBlock, HelperBlockSize + 1), 0u);

  // Handles name one thing each: a block's handle is no process and is released once.
  const uint32_t block = ask(THelperOp::CommitBlock, HelperBlockSize);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(ask(THelperOp::TrimProcess, block), 0u);
  EXPECT_EQ(ask(THelperOp::ReleaseBlock, block), 1u);
  EXPECT_EQ(ask(THelperOp::ReleaseBlock, block), 0u);
  // Never more processes open at once than the helper allows.
  uint32_t opened = 0;
  while (ask(THelperOp::OpenProcess, static_cast<uint32_t>(getpid())) != 0 && opened <= HelperMaxOpenProcesses) ++opened;
  EXPECT_EQ(opened, HelperMaxOpenProcesses);
}

TEST(Helper, TrimsAProcessOnceInTenSecondsAndAHugeMapOnlyWithinItsBudget) {
  if (!RootWithTrimCapabilities()) GTEST_SKIP() << "needs root with the trimming capabilities";
  helper::THelper server(TReach::All, getuid());
  std::vector<uint32_t> ids;
  auto ask = [&](THelperOp op, uint32_t argument) { return server.Answer({op, argument}, ids).Result; };
  const uint32_t self = ask(THelperOp::OpenProcess, static_cast<uint32_t>(getpid()));
  ASSERT_NE(self, 0u);
  EXPECT_NE(ask(THelperOp::TrimProcess, self), 0u);
  EXPECT_EQ(ask(THelperOp::TrimProcess, self), 0u);  // again within 10 s: refused, not queued

  // 20,000 separate mappings of one page: about 2 MB of maps text, more than one process may cost.
  const TChild huge(0, [] {
    const int file = open("/proc/self/exe", O_RDONLY);
    for (int i = 0; i < 20000; ++i)
      if (mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, file, 0) == MAP_FAILED) _exit(1);
  });
  EXPECT_EQ(ask(THelperOp::TrimProcess, ask(THelperOp::OpenProcess, static_cast<uint32_t>(huge.Pid()))), 2u);  // in part
}

TEST(Helper, RefusesBlocksThatWouldCrossTheMemoryCgroupLimitLessItsReserve) {
  const TCgroupFolder own = MemoryCgroupFolder(ParseCgroupPaths(ReadText("/proc/self/cgroup")),
                                               ParseMountInfo(ReadText("/proc/self/mountinfo")));
  const std::string group = own.Folder + "/brisko-test-" + std::to_string(getpid());
  if (own.Folder.empty() || mkdir(group.c_str(), 0755) != 0) GTEST_SKIP() << "no memory cgroup to make";
  std::ofstream(group + (own.Version2 ? "/memory.max" : "/memory.limit_in_bytes")) << 512 * MiB;
  // A program in a cgroup of 512 MiB asks for 1 GiB: the helper keeps the reserve of 256 MiB free
  // under the limit, whatever else the cgroup holds, and nothing is killed.
  const int blocks = InChild([&] {
    std::ofstream(group + "/cgroup.procs") << getpid();
    TProcesses processes({BRISKO_HELPER});
    processes.BeginTrim(false);
    int count = 0;
    while (count < 600 && processes.CommitBlock(HelperBlockSize)) ++count;
    const bool helperAlive = processes.HasHelper();
    processes.EndTrim();
    return helperAlive ? std::min(count, 254) : 255;
  });
  uint64_t peak = 0;
  const bool peakKept = ParseDecimal(ReadText(group + (own.Version2 ? "/memory.peak" : "/memory.max_usage_in_bytes")), peak);
  rmdir(group.c_str());
  EXPECT_GT(blocks, 200);
  EXPECT_LT(blocks, 255);
  // The program's own process may grow a little between two of the helper's checks (the sanitizers'
  // allocator does); without the reserve the peak would come near the limit.
  if (peakKept) {
    EXPECT_LE(peak, 258 * MiB);
  }
}

namespace {

// The share of a file's pages in the page cache, by mincore over a fresh mapping.
double CachedShare(const fs::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const size_t size = fs::file_size(file), pages = (size + 4095) / 4096;
  void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  std::vector<unsigned char> resident(pages);
  if (map == MAP_FAILED || mincore(map, size, resident.data()) != 0) return -1;
  munmap(map, size);
  return static_cast<double>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) { return r & 1; })) / pages;
}

}  // namespace

TEST_F(ProcessesTest, OnlyTheEveryProcessReachDropsTheCleanPageCache) {
  if (getuid() != 0 || access("/proc/sys/vm/drop_caches", W_OK) != 0) GTEST_SKIP() << "needs root and a writable drop_caches";
  { TFileReader reader(FFile.string()); }  // read: in the page cache
  sync();                                  // written just now: only clean pages are dropped
  ASSERT_GT(CachedShare(FFile), 0.9);
  std::vector<uint32_t> ids;
  EXPECT_EQ(helper::THelper(TReach::Own, getuid()).Answer({THelperOp::DropFileCache, 0}, ids).Result, 0u);
  EXPECT_GT(CachedShare(FFile), 0.9);
  EXPECT_EQ(helper::THelper(TReach::All, getuid()).Answer({THelperOp::DropFileCache, 0}, ids).Result, 1u);
  EXPECT_LT(CachedShare(FFile), 0.1);
}

TEST(Helper, ProgramsAreToldByTheirExecutableElseByTheirCommandName) {
  const std::string self = fs::read_symlink("/proc/self/exe").filename().string();
  EXPECT_TRUE(RunsProgramNamed(static_cast<uint32_t>(getpid()), {"other", self}));
  EXPECT_FALSE(RunsProgramNamed(static_cast<uint32_t>(getpid()), {"other"}));
  // A kernel thread has no executable; its command name is all there is.
  if (getuid() == 0) {
    EXPECT_TRUE(RunsProgramNamed(2, {"kthreadd"}));
  }
}
