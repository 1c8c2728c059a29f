// The registry service on Linux: routes each key to its store. HKEY_CURRENT_USER is the settings file
// (SettingsStore.h), the machine Run key the autostart entry (AutostartKey.h), the Windows NT
// CurrentVersion key the machine's registration (MachineKey.h); the processor performance block comes
// from PerfData.
#pragma once
#include <cstdint>
#include <string>

#include "platform/Registry.h"
#include "platform/linux/AutostartKey.h"
#include "platform/linux/SettingsStore.h"

namespace platform::linux {

// HKEY_CURRENT_USER\<path> is the section [HKEY_CURRENT_USER\<path>] of the settings file.
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Run holds just the program's Run value;
// opening it for writing (or creating it) needs an autostart folder that can be created and written,
// opening it for reading always works. HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion
// opens for reading only. Every other key of HKEY_LOCAL_MACHINE and HKEY_DYN_DATA cannot be opened or
// created. The keys a registry hands out must not outlive it.
class TLinuxRegistry : public platform::IRegistry {
public:
  using TMessageEvent = TSettingsStore::TMessageEvent;

  // configDir stands for $XDG_CONFIG_HOME; empty takes it from the environment (~/.config by default).
  explicit TLinuxRegistry(TAutostartNames names, std::string configDir = {});
  TLinuxRegistry(const TLinuxRegistry&) = delete;  // keys refer to their registry
  TLinuxRegistry& operator=(const TLinuxRegistry&) = delete;

  std::unique_ptr<IRegistryKey> CreateKey(TRootKey root, const std::string& path) override;
  std::unique_ptr<IRegistryKey> OpenKey(TRootKey root, const std::string& path, TRegAccess access) override;
  long QueryPerformanceData(const std::string& objectName, uint8_t* buffer, uint32_t size) override;

  const std::string& SettingsFile() const { return FSettings.File(); }
  std::string AutostartFile() const { return TAutostartKey::FileIn(FAutostartDir); }

  void SetOnSettingsError(TMessageEvent handler) { FSettings.SetOnError(std::move(handler)); }
  void SetReplaceHook(TReplaceHook hook) { FSettings.SetReplaceHook(std::move(hook)); }

private:
  TAutostartNames FNames;
  std::string FConfigDir, FAutostartDir;
  TSettingsStore FSettings;
};

}  // namespace platform::linux
