// The registry service on Linux: which store answers which key (the mapping is described in
// Registry.h). Nothing here throws; failures are null keys.
#include "platform/linux/Registry.h"

#include "platform/linux/MachineKey.h"
#include "platform/linux/PerfData.h"
#include "platform/linux/RegFile.h"
#include "platform/linux/Xdg.h"

namespace platform::linux {

namespace {

// The root prefixed to every current-user path stored in the settings file.
constexpr std::string_view CurrentUserRoot = "HKEY_CURRENT_USER";
constexpr std::string_view RunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view CurrentVersionPath = "Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr std::string_view ProcessorObject = "238";
// Returned by QueryPerformanceData for every object name other than ProcessorObject.
constexpr long ErrorFileNotFound = 2;

// Splits and stores a key path given to CreateKey/OpenKey: one trailing backslash is allowed, empty
// parts and characters the file cannot carry are not.
bool NormalizePath(const std::string& path, std::string& out) {
  // Only one trailing backslash is removed: "A\B\" gives "A\B", while "A\\" still ends in an empty
  // part and is refused.
  out = path;
  if (!out.empty() && out.back() == '\\') out.pop_back();
  if (!IsWritableName(out)) return false;
  // An empty path names the root itself and is accepted, but "\" alone, which also empties out
  // here, is refused.
  if (out.empty()) return path.empty();
  for (size_t start = 0;;) {
    const size_t end = out.find('\\', start);
    if (end == start || start == out.size()) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// An empty path gives just "HKEY_CURRENT_USER", the root key.
std::string CurrentUserPath(const std::string& normal) {
  return std::string(CurrentUserRoot) + (normal.empty() ? "" : "\\" + normal);
}

// Keeps a lone "/" so the root directory does not become an empty path.
std::string WithoutTrailingSlashes(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

TLinuxRegistry::TLinuxRegistry(TAutostartNames names, std::string configDir)
    : FNames(std::move(names)),
      FConfigDir(WithoutTrailingSlashes(configDir.empty() ? ConfigHome() : std::move(configDir))),
      FAutostartDir(FConfigDir + "/autostart"),
      FSettings(FConfigDir) {}

std::unique_ptr<IRegistryKey> TLinuxRegistry::CreateKey(TRootKey root, const std::string& path) {
  std::string normal;
  if (!NormalizePath(path, normal)) return nullptr;
  // The machine Run key, matched ignoring case, is served by the autostart folder; the folder is
  // prepared first and a failure gives a null key.
  if (root == TRootKey::LocalMachine && SameName(normal, RunKeyPath)) {
    if (!TAutostartKey::PrepareFolder(FConfigDir, FAutostartDir)) return nullptr;
    return std::make_unique<TAutostartKey>(FNames, FAutostartDir, true);
  }
  // No other LocalMachine key can be created.
  if (root != TRootKey::CurrentUser) return nullptr;
  const std::string full = CurrentUserPath(normal);
  if (!FSettings.CreateKey(full)) return nullptr;
  return FSettings.Key(full, true);
}

std::unique_ptr<IRegistryKey> TLinuxRegistry::OpenKey(TRootKey root, const std::string& path, TRegAccess access) {
  std::string normal;
  if (!NormalizePath(path, normal)) return nullptr;
  // Only AllAccess opens a key for writing; every other access opens it read-only.
  const bool writable = access == TRegAccess::AllAccess;
  if (root == TRootKey::LocalMachine && SameName(normal, RunKeyPath)) {
    if (!writable) return std::make_unique<TAutostartKey>(FNames, FAutostartDir, false);
    // A writable Run key goes through CreateKey so that the autostart folder is prepared first.
    return CreateKey(root, path);
  }
  if (root == TRootKey::LocalMachine && SameName(normal, CurrentVersionPath))
    return writable ? nullptr : std::make_unique<TMachineKey>();
  if (root != TRootKey::CurrentUser) return nullptr;
  const std::string full = CurrentUserPath(normal);
  // Opening never creates a key; a path missing from the settings gives a null key.
  if (!FSettings.KeyExists(full)) return nullptr;
  return FSettings.Key(full, writable);
}

long TLinuxRegistry::QueryPerformanceData(const std::string& objectName, uint8_t* buffer, uint32_t size) {
  // Only the processor object is answered; any other name gets ErrorFileNotFound.
  if (objectName != ProcessorObject) return ErrorFileNotFound;
  return QueryProcessorPerfData(buffer, size);
}

}  // namespace platform::linux
