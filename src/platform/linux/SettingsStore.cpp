// The settings store (see SettingsStore.h) and its keys. Nothing here throws; failures are null keys,
// false or short counts.
#include "platform/linux/SettingsStore.h"

#include <cerrno>
#include <cstring>

#include <algorithm>

namespace platform::linux {

namespace {

// KeyExists answers true for this root name itself, so HKEY_CURRENT_USER exists even when the file
// is missing or has no sections.
constexpr std::string_view CurrentUserRoot = "HKEY_CURRENT_USER";
// A settings file beyond this is not one this program wrote; it is set aside rather than read into memory.
constexpr size_t MaxSettingsFileSize = 16u << 20;

// Puts a value into a key of the content; false when it is there already, as it is.
bool Put(TRegFileContent& content, const std::string& path, const std::string& name, TRegType type,
         std::vector<uint8_t> data) {
  TRegFileKey* key = FindKey(content, path);
  // A missing section is appended after the existing ones.
  if (!key) key = &content.Keys.emplace_back(TRegFileKey{path, {}});
  TRegFileValue* value = FindValue(*key, name);
  if (!value) {
    key->Values.push_back({name, type, std::move(data)});
    return true;
  }
  // Returning false for an identical value lets Change skip the rewrite, so writing what is
  // already stored never replaces the file.
  if (value->Type == type && value->Data == data) return false;
  value->Type = type;
  value->Data = std::move(data);
  return true;
}

}  // namespace

// Each read goes through Find, which refreshes the store first, so a key sees the file as it is
// now on disk; every write goes through the owner's Change.
class TSettingsStore::TKey : public IRegistryKey {
public:
  TKey(TSettingsStore& owner, std::string fullPath, bool writable)
      : FOwner(owner), FPath(std::move(fullPath)), FWritable(writable) {}

  bool ValueExists(const std::string& name) override { return Find(name) != nullptr; }

  bool ReadValue(const std::string& name, TRegValue& value) override {
    const TRegFileValue* found = Find(name);
    if (!found) return false;
    value.Type = found->Type;
    value.Data = found->Data;
    return true;
  }

  // All or nothing: one name that IsWritableName rejects, or a read-only key, writes nothing and
  // gives 0. Otherwise the values are written in one rewrite, and the answer is values.size() even
  // when some were already stored.
  size_t WriteValues(const std::vector<TNamedValue>& values) override {
    const bool allowed = FWritable && std::all_of(values.begin(), values.end(), [](const TNamedValue& v) {
                           return IsWritableName(v.Name);
                         });
    const bool written = allowed && FOwner.Change([&](TRegFileContent& content) {
      bool changed = false;
      // Put comes before the ||, so every value is applied; with changed first, short-circuiting
      // would skip the rest after the first change.
      for (const TNamedValue& v : values) changed = Put(content, FPath, v.Name, v.Value.Type, v.Value.Data) || changed;
      return changed;
    });
    return written ? values.size() : 0;
  }

  bool WriteString(const std::string& name, const std::string& value) override {
    if (!FWritable || !IsWritableName(name)) return false;
    return FOwner.Change([&](TRegFileContent& content) {
      return Put(content, FPath, name, TRegType::String, std::vector<uint8_t>(value.begin(), value.end()));
    });
  }

  // Removing a value that is not there reports success without a rewrite, because Change answers
  // true when edit returns false.
  bool DeleteValue(const std::string& name) override {
    if (!FWritable) return false;
    return FOwner.Change([&](TRegFileContent& content) {
      TRegFileKey* key = FindKey(content, FPath);
      if (!key) return false;
      return std::erase_if(key->Values, [&](const TRegFileValue& v) { return SameName(v.Name, name); }) > 0;
    });
  }

private:
  // The pointer points into FContent and holds only until the next Refresh or Change, so ReadValue
  // copies the value at once.
  const TRegFileValue* Find(const std::string& name) {
    FOwner.Refresh();
    TRegFileKey* key = FindKey(FOwner.FContent, FPath);
    return key ? FindValue(*key, name) : nullptr;
  }

  TSettingsStore& FOwner;
  std::string FPath;
  bool FWritable;
};

// Temporaries beside the file's write target are removed, so an earlier run's interrupted
// replacement leaves nothing behind.
TSettingsStore::TSettingsStore(std::string configDir)
    : FConfigDir(std::move(configDir)), FDir(FConfigDir + "/brisko"), FFile(FDir + "/registry.reg") {
  RemoveStaleTemporaries(WriteTarget(FFile));
}

std::unique_ptr<IRegistryKey> TSettingsStore::Key(std::string fullPath, bool writable) {
  return std::make_unique<TKey>(*this, std::move(fullPath), writable);
}

// The pending list is swapped out before the handler runs. Setting an empty handler keeps reports
// waiting.
void TSettingsStore::SetOnError(TMessageEvent handler) {
  FOnError = std::move(handler);
  if (!FOnError) return;
  std::vector<std::string> pending;
  pending.swap(FPendingReports);
  for (const auto& message : pending) FOnError(message);
}

// Messages are matched on their exact text. FReported outlives handler changes and is cleared only
// by Load after a set-aside.
void TSettingsStore::Report(const std::string& message) {
  if (std::find(FReported.begin(), FReported.end(), message) != FReported.end()) return;
  FReported.push_back(message);
  if (FOnError)
    FOnError(message);
  else
    FPendingReports.push_back(message);
}

void TSettingsStore::Refresh() {
  const TFileIdentity identity = IdentityOf(FFile);
  if (identity.Error) {
    FContent = {};
    FIdentity = {};
    FLoaded = true;
    // No file: a first start, with nothing on disk to protect. A file that cannot even be examined may
    // hold the user's settings: it is reported and never replaced.
    FWritesBlocked = identity.Error != ENOENT;
    if (FWritesBlocked)
      Report("无法检查设置文件 " + FFile + "（" + std::strerror(identity.Error) + "）。在能读取它之前，设置的更改不会保存。");
    return;
  }
  // If the identity is unchanged, the content already parsed is kept, so repeated reads do not
  // parse the file again.
  if (FLoaded && identity == FIdentity) return;
  FLoaded = true;
  FIdentity = identity;
  Load();
}

// Three outcomes. A file that parses is loaded. A file that cannot be read (not TooLarge) blocks
// writes and stays in place. A parse failure or a TooLarge file is set aside.
void TSettingsStore::Load() {
  FContent = {};
  FWritesBlocked = false;
  std::string text, why;
  const TReadResult read = ReadFile(FFile, MaxSettingsFileSize, text, why);
  if (read == TReadResult::Ok) {
    TRegFileError error;
    if (ParseRegFile(text, FContent, error)) return;
    why = "line " + std::to_string(error.Line) + ": " + error.Reason;
  } else if (read != TReadResult::TooLarge) {
    FWritesBlocked = true;
    Report("无法读取设置文件 " + FFile + "（" + why + "）。在能读取它之前，设置的更改不会保存。");
    return;
  }
  std::string notMoved;
  const std::string damaged = SetAside(FFile, notMoved);
  if (!damaged.empty()) {
    // Clearing the identity makes any file that later appears at the path load, instead of being
    // matched against the moved file.
    FIdentity = {};
    // A second damaged file is a new event, reported again.
    FReported.clear();
    Report("无法读取设置文件 " + FFile + "（" + why + "），已将其另存为 " + damaged + "。");
  } else {
    FWritesBlocked = true;
    Report("无法读取设置文件 " + FFile + "（" + why + "），也无法将其另存（" + notMoved + "）。在修复它之前，设置的更改不会保存。");
  }
}

bool TSettingsStore::KeyExists(const std::string& fullPath) {
  Refresh();
  if (SameName(fullPath, CurrentUserRoot)) return true;
  // The match is on whole path parts: "A\B" matches sections "A\B" and "A\B\C" but not "A\BC".
  for (const auto& key : FContent.Keys)
    if (key.Path.size() >= fullPath.size() && SameName(std::string_view(key.Path).substr(0, fullPath.size()), fullPath) &&
        (key.Path.size() == fullPath.size() || key.Path[fullPath.size()] == '\\'))
      return true;
  return false;
}

bool TSettingsStore::CreateKey(const std::string& fullPath) {
  // With a section "A\B\C", CreateKey("A\B") writes nothing, since a parent already exists.
  return KeyExists(fullPath) || Change([&](TRegFileContent& content) {
           content.Keys.push_back({fullPath, {}});
           return true;
         });
}

bool TSettingsStore::Change(const std::function<bool(TRegFileContent&)>& edit) {
  Refresh();
  // Writes are refused while the unreadable file on disk is being protected.
  if (FWritesBlocked) return false;
  TRegFileContent next = FContent;
  if (!edit(next)) return true;
  // A change that cannot be saved is the caller's to report (the program names the value).
  std::string why;
  if (!MakeFolders(FConfigDir, 0700, why) || !MakeFolders(FDir, 0700, why) ||
      !ReplaceFile(WriteTarget(FFile), SerializeRegFile(next), 0600, why, FReplaceHook))
    return false;
  FContent = std::move(next);
  // The new identity is recorded so the next Refresh does not reload the file just written.
  FIdentity = IdentityOf(FFile);
  return true;
}

}  // namespace platform::linux
