// The per-user settings as a REGEDIT4 file ($XDG_CONFIG_HOME/brisko/registry.reg): read again whenever
// it changed on disk, replaced atomically (mode 0600) on every change, and set aside, never
// overwritten, when it cannot be read.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "platform/linux/Files.h"
#include "platform/linux/RegFile.h"

namespace platform::linux {

// Key and value names compare ignoring case and keep their spelling; values keep their order. A key
// exists when its section does or when it is the parent of one (as the parents of a created key exist
// in Windows). Every change is made to what the file holds now; a change of several values
// (WriteValues) is one rewrite. A link in the file's place is followed, also when it dangles; a file
// the user made read-only is left alone (the change fails, which the caller reports). A file that
// cannot be read, examined or set aside is reported once (Chinese text for the error box).
class TSettingsStore {
public:
  using TMessageEvent = std::function<void(const std::string& message)>;

  // configDir stands for $XDG_CONFIG_HOME. Temporary files that earlier runs left beside the settings
  // file are removed.
  explicit TSettingsStore(std::string configDir);
  TSettingsStore(const TSettingsStore&) = delete;  // keys refer to their store
  TSettingsStore& operator=(const TSettingsStore&) = delete;

  const std::string& File() const { return FFile; }
  bool KeyExists(const std::string& fullPath);
  // Adds the key to the file unless it exists; false when it could not be saved.
  bool CreateKey(const std::string& fullPath);
  // A key of the store; it must not outlive the store.
  std::unique_ptr<IRegistryKey> Key(std::string fullPath, bool writable);

  // Receives, once each, the reports of a store that was set aside or cannot be reached. Reports made
  // before a handler is set are handed to it when it is set.
  void SetOnError(TMessageEvent handler);
  // Stops every replacement of the file just before its rename, as a crash there would.
  void SetReplaceHook(TReplaceHook hook) { FReplaceHook = std::move(hook); }

private:
  class TKey;

  void Refresh();
  void Load();
  void Report(const std::string& message);
  // Applies edit to a copy of the store; when edit reports a change, the file is replaced and only then
  // does the copy become the store. False when the change could not be saved.
  bool Change(const std::function<bool(TRegFileContent&)>& edit);

  std::string FConfigDir, FDir, FFile;
  TRegFileContent FContent;
  TFileIdentity FIdentity;
  bool FLoaded = false;
  bool FWritesBlocked = false;  // the file on disk could not be read, so it must not be replaced
  std::vector<std::string> FReported;
  std::vector<std::string> FPendingReports;
  TMessageEvent FOnError;
  TReplaceHook FReplaceHook;
};

}  // namespace platform::linux
