// The fake host's behaviour: what a well-behaved Windows host would answer, under test control.
#include "FakeHost.h"

#include <algorithm>
#include <cstring>
#include <numeric>

using namespace platform;

namespace {

// A view onto one key of the fake registry. It holds references to the registry and the key entry,
// so it must not outlive the TFakeRegistry that made it.
class TFakeKey : public IRegistryKey {
public:
  TFakeKey(TFakeRegistry& registry, TFakeRegistry::TKey& key, std::string path)
      : FRegistry(registry), FKey(key), FPath(std::move(path)) {}
  // Existence checks are not recorded. Only ReadValue appends to ValueReads.
  bool ValueExists(const std::string& name) override { return FKey.Values.count(name) != 0; }
  bool ReadValue(const std::string& name, TRegValue& value) override {
    // Every read is logged as "path:name", even for a missing value, so tests can check which
    // values were asked for and in what order.
    FRegistry.ValueReads.push_back(FPath + ":" + name);
    auto it = FKey.Values.find(name);
    if (it == FKey.Values.end()) return false;
    value = it->second;
    return true;
  }
  // Writing stops at the first name in FailingWrites and returns how many went before it; those
  // earlier values stay written. For names a, b, c with b failing, a is stored and 1 is returned.
  size_t WriteValues(const std::vector<TNamedValue>& values) override {
    for (size_t k = 0; k < values.size(); ++k) {
      if (FRegistry.FailingWrites.count(values[k].Name)) return k;
      FKey.Values[values[k].Name] = values[k].Value;
    }
    return values.size();
  }
  bool WriteString(const std::string& name, const std::string& value) override {
    if (FRegistry.FailingWrites.count(name)) return false;
    FKey.Values[name] = TRegValue{TRegType::String, std::vector<uint8_t>(value.begin(), value.end())};
    return true;
  }
  // Deleting reports success even when the value never existed.
  bool DeleteValue(const std::string& name) override {
    FKey.Values.erase(name);
    return true;
  }

private:
  TFakeRegistry& FRegistry;
  TFakeRegistry::TKey& FKey;
  std::string FPath;
};

}  // namespace

// An unopenable path returns null before anything is made. Otherwise operator[] creates the key if
// it is absent.
std::unique_ptr<IRegistryKey> TFakeRegistry::CreateKey(TRootKey root, const std::string& path) {
  if (Unopenable.count({root, path})) return nullptr;
  return std::make_unique<TFakeKey>(*this, Keys[{root, path}], path);
}

// The access is recorded before lookup, so failed opens are logged too. Unlike CreateKey, a
// missing key gives null.
std::unique_ptr<IRegistryKey> TFakeRegistry::OpenKey(TRootKey root, const std::string& path, TRegAccess access) {
  OpenAccess.push_back(access);
  TKey* key = Find(root, path);
  if (!key || Unopenable.count({root, path})) return nullptr;
  return std::make_unique<TFakeKey>(*this, *key, path);
}

// Every size asked with is recorded. A buffer smaller than PerfBlock gets ErrorMoreData and no
// copy, so callers can grow and retry. For a 100-byte block, 64 fails and 128 copies and returns
// PerfAnswer.
long TFakeRegistry::QueryPerformanceData(const std::string&, uint8_t* buffer, uint32_t size) {
  PerfQuerySizes.push_back(size);
  if (PerfBlock.size() > size) return ErrorMoreData;
  std::copy(PerfBlock.begin(), PerfBlock.end(), buffer);
  return PerfAnswer;
}

TFakeRegistry::TKey* TFakeRegistry::Find(TRootKey root, const std::string& path) {
  auto it = Keys.find({root, path});
  return it == Keys.end() ? nullptr : &it->second;
}

void TFakeRegistry::SetDWord(TRootKey root, const std::string& path, const std::string& name, uint32_t value) {
  TRegValue v{TRegType::DWord, std::vector<uint8_t>(4)};
  // The value is stored as its 4 bytes in host byte order, and the key is created if absent.
  std::memcpy(v.Data.data(), &value, 4);
  Keys[{root, path}].Values[name] = v;
}

void TFakeRegistry::SetString(TRootKey root, const std::string& path, const std::string& name, const std::string& value) {
  Keys[{root, path}].Values[name] = {TRegType::String, std::vector<uint8_t>(value.begin(), value.end())};
}

bool TFakeSystem::GetVersion(TVersionInfo& info) {
  if (VersionFails) return false;
  info = Version;
  return true;
}

TMemoryStatus TFakeSystem::GetMemoryStatus() {
  ++MemoryReads;
  return Memory;
}

void TFakeSystem::SetPriorityClass(uint32_t priorityClass) {
  PriorityClass = priorityClass;
  Events.push_back("class " + std::to_string(priorityClass));
}

void TFakeSystem::SetThreadPriority(int priority) {
  ThreadPriority = priority;
  Events.push_back("thread " + std::to_string(priority));
}

uint32_t TFakeSystem::SleptSince(size_t first) const {
  // Sums the sleeps from index first onward. A first past the end is clamped, giving 0.
  return std::accumulate(Sleeps.begin() + static_cast<std::ptrdiff_t>(std::min(first, Sleeps.size())), Sleeps.end(), 0u);
}

void TFakeSystem::Sleep(uint32_t milliseconds) {
  Sleeps.push_back(milliseconds);
  Events.push_back("sleep " + std::to_string(milliseconds));
  // The counter moves only on Sleep, by TscPerMs per millisecond: with 2000, Sleep(10) adds 20000.
  Tsc += TscPerMs * milliseconds;
  // The hook runs after the counter has moved, so it sees the new time.
  if (OnSleep) OnSleep(milliseconds);
}

uint64_t TFakeSystem::TimeStampCounter() { return Tsc; }

void TFakeSystem::SetMemoryMB(uint64_t totalPhys, uint64_t availPhys) {
  Memory.TotalPhys = totalPhys << 20;
  Memory.AvailPhys = availPhys << 20;
}

TPrivilegeResult TFakeProcesses::EnablePrivilege(const std::string& name) {
  Events.push_back("privilege " + name);
  // Enabling always succeeds. The privilege counts as held unless PrivilegeHeld is false or the
  // name is in MissingPrivileges.
  return {true, PrivilegeHeld && !MissingPrivileges.contains(name)};
}

bool TFakeProcesses::EmptyArea(platform::TMemoryArea area) {
  Events.push_back("area " + std::to_string(static_cast<uint32_t>(area)));
  return true;
}

bool TFakeProcesses::ProcessUsage(uintptr_t process, uint64_t& workingSet, uint64_t& processorTime) {
  // The process handle is the pid itself, as OpenProcess returns it.
  for (const TProcess& p : Processes)
    if (p.Pid == process) {
      workingSet = p.WorkingSet;
      processorTime = p.ProcessorTime;
      return true;
    }
  return false;
}

bool TFakeProcesses::HasProgramName(uintptr_t process, uint32_t, const std::vector<std::string>& names) {
  for (const TProcess& p : Processes)
    if (p.Pid == process) return std::find(names.begin(), names.end(), p.Name) != names.end();
  return false;
}

bool TFakeProcesses::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t& returned) {
  EnumBufferBytes.push_back(bytes);
  if (EnumFails) return false;
  // The list is cut to the buffer's capacity in 4-byte ids. When it has at least that many
  // processes, returned equals bytes, which is the full-buffer signal.
  const size_t n = std::min<size_t>(Processes.size(), bytes / 4);
  for (size_t k = 0; k < n; ++k) ids[k] = Processes[k].Pid;
  returned = static_cast<uint32_t>(n * 4);
  return true;
}

uintptr_t TFakeProcesses::OpenProcess(uint32_t access, uint32_t pid) {
  LastAccess = access;
  Events.push_back("open " + std::to_string(pid));
  for (const TProcess& p : Processes)
    if (p.Pid == pid && p.Openable) return pid;
  return 0;
}

bool TFakeProcesses::EmptyWorkingSet(uintptr_t process) {
  Events.push_back("trim " + std::to_string(process));
  // The trim is logged and counted for any handle, and reported successful even for an unknown
  // one.
  for (TProcess& p : Processes)
    if (p.Pid == process) ++p.Trims;
  if (OnEmptyWorkingSet) OnEmptyWorkingSet();
  return true;
}

void TFakeProcesses::CloseProcess(uintptr_t process) { Events.push_back("close " + std::to_string(process)); }

uintptr_t TFakeProcesses::CommitBlock(uint32_t) {
  // The hook runs before the limit check, so it fires on refused commits too. Blocks are
  // consecutive numbers from FNextBlock.
  if (OnCommit) OnCommit();
  if (Committed >= BlocksAvailable) return 0;
  ++Committed;
  HeldBlocks.insert(FNextBlock);
  return FNextBlock++;
}

void TFakeProcesses::ReleaseBlock(uintptr_t block) {
  // Releasing a block not held, including a second release, counts as a bad release.
  if (HeldBlocks.erase(block)) ++Released;
  else ++BadReleases;
}

// The current host is saved before the fake is installed and put back by the destructor, so nested
// fakes unwind in reverse order.
TFakeHost::TFakeHost() : FPrevious(Host()) { SetHost(THost{&Registry, &System, &Shell, &Processes, &Clipboard, &StateFiles}); }

TFakeHost::~TFakeHost() { SetHost(FPrevious); }

platform::TCpuIdRegs TFakeSystem::CpuId(uint32_t leaf) {
  CpuIdCalls.push_back(leaf);
  const auto found = Leaves.find(leaf);
  // An unset leaf answers with all registers zero.
  return found == Leaves.end() ? platform::TCpuIdRegs{} : found->second;
}

bool TFakeSystem::QuerySystemInformation(uint32_t infoClass, std::span<uint8_t> buffer) {
  const auto found = Records.find(infoClass);
  // An unknown class or a buffer smaller than the record fails. A larger buffer gets only the
  // record's bytes, and the rest is left as it was.
  if (found == Records.end() || buffer.size() < found->second.size()) return false;
  std::copy(found->second.begin(), found->second.end(), buffer.begin());
  return true;
}

std::vector<std::string> TFakeSystem::HostAddresses(const std::string& hostName) {
  const auto found = Addresses.find(hostName);
  // An unknown host name gives an empty address list.
  return found == Addresses.end() ? std::vector<std::string>{} : found->second;
}
