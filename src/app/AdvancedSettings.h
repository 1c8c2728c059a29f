// The advanced settings: which memory a trim empties, the programs it leaves alone, the quick trim's
// hotkey, the memory load in the notification icon, a notice after each trim and a trim at a fixed
// interval. They are values beside the settings panel's under the same key; a missing value means
// its default, so that settings written before these existed load unchanged and behave as before.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Registry.h"

struct TAdvancedSettings {
  uint32_t Areas = 1;                // TMemoryArea bits; the working sets alone
  std::vector<std::string> Exclude;  // executable file names never trimmed
  bool SkipForeground = false;       // the program owning the active window is not trimmed
  uint32_t Hotkey = 0;               // low word a virtual-key code, high word HotKeyModifier bits; 0 none
  bool TrayPercent = false;          // the notification icon shows the memory load
  bool Notify = false;               // a balloon with what each trim freed
  uint32_t Interval = 0;             // a quick trim every this many minutes; 0 off
  bool Gentle = false;               // the automatic trim goes gently (see GentleTrim)

  bool operator==(const TAdvancedSettings&) const = default;
};

constexpr uint32_t AllMemoryAreas = 127;
constexpr uint32_t MaxTrimInterval = 1440;

// Each value that is missing or of another type keeps its default; areas outside the known bits are
// dropped and an interval is at most a day.
TAdvancedSettings ReadAdvancedSettings(platform::IRegistryKey& key);
// Writes the eight values as one change; raises "Failed to set data for '%s'" naming the first value
// that was not stored.
void WriteAdvancedSettings(platform::IRegistryKey& key, const TAdvancedSettings& settings);

// The stored list: names separated by ";", blanks around a name and empty entries dropped.
std::vector<std::string> SplitProgramNames(const std::string& text);
std::string JoinProgramNames(const std::vector<std::string>& names);

// A hotkey as a person reads it, modifiers first: "Ctrl+Alt+M", "Shift+F5"; empty for none.
std::string HotkeyText(uint32_t hotkey);
