// The advanced settings record and its registry values.
#include "app/AdvancedSettings.h"

#include <algorithm>

#include "base/SysUtils.h"
#include "platform/WindowsNumbers.h"

namespace {

// A stored DWORD, or the fallback when it is missing or of another type.
uint32_t DWordOr(platform::IRegistryKey& key, const char* name, uint32_t fallback) {
  platform::TRegValue value;
  // A value counts only as a four-byte DWORD; a missing name, another type or another length all
  // give the fallback.
  if (!key.ReadValue(name, value) || value.Type != platform::TRegType::DWord || value.Data.size() != 4) return fallback;
  // The bytes are little-endian with byte 0 lowest, so 05 01 00 00 reads as 261; the top byte is
  // widened before its 24-bit shift so the result stays unsigned.
  return value.Data[0] | (value.Data[1] << 8) | (value.Data[2] << 16) | (static_cast<uint32_t>(value.Data[3]) << 24);
}

std::string Trimmed(const std::string& text) {
  // Only spaces and tabs are removed; a name of blanks alone becomes empty, which the splitter
  // then drops.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TAdvancedSettings ReadAdvancedSettings(platform::IRegistryKey& key) {
  TAdvancedSettings s;
  // Unknown bits are masked off, so a stored 0x1FF becomes 0x7F; a missing value keeps the default
  // 1.
  s.Areas = DWordOr(key, "Areas", s.Areas) & AllMemoryAreas;
  platform::TRegValue exclude;
  if (key.ReadValue("Exclude", exclude) && exclude.Type == platform::TRegType::String)
    s.Exclude = SplitProgramNames(std::string(exclude.Data.begin(), exclude.Data.end()));
  s.SkipForeground = DWordOr(key, "SkipForeground", 0) != 0;
  s.Hotkey = DWordOr(key, "Hotkey", 0);
  s.TrayPercent = DWordOr(key, "TrayPercent", 0) != 0;
  s.Notify = DWordOr(key, "Notify", 0) != 0;
  // A stored 5000 minutes becomes 1440.
  s.Interval = std::min(DWordOr(key, "Interval", 0), MaxTrimInterval);
  s.Gentle = DWordOr(key, "Gentle", 0) != 0;
  return s;
}

void WriteAdvancedSettings(platform::IRegistryKey& key, const TAdvancedSettings& s) {
  using platform::DWordValue;
  const std::vector<platform::TNamedValue> values = {
      DWordValue("Areas", s.Areas),
      platform::StringValue("Exclude", JoinProgramNames(s.Exclude)),
      DWordValue("SkipForeground", s.SkipForeground),
      DWordValue("Hotkey", s.Hotkey),
      DWordValue("TrayPercent", s.TrayPercent),
      DWordValue("Notify", s.Notify),
      DWordValue("Interval", s.Interval),
      DWordValue("Gentle", s.Gentle)};
  // stored is read as the count of leading values written, so values[stored] is the first that
  // failed; when all eight are stored nothing is raised.
  const size_t stored = key.WriteValues(values);
  if (stored < values.size()) throw Exception(Format("Failed to set data for '%s'", values[stored].Name.c_str()));
}

std::vector<std::string> SplitProgramNames(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  // The loop runs once past the last ';' so the final name is taken: "a; b;" gives "a" and "b",
  // and empty text gives no names.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string name = Trimmed(text.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

std::string JoinProgramNames(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ";") + name;
  return text;
}

std::string HotkeyText(uint32_t hotkey) {
  // A code of 'M' with the Ctrl bit in the high word gives "Ctrl+M"; function keys read as F1 to
  // F24, and other codes as '#' and their number.
  const uint32_t key = hotkey & 0xFFFF, modifiers = hotkey >> 16;
  if (key == 0) return {};
  std::string text;
  if (modifiers & HotKeyModifier::Ctrl) text += "Ctrl+";
  if (modifiers & HotKeyModifier::Alt) text += "Alt+";
  if (modifiers & HotKeyModifier::Shift) text += "Shift+";
  if (modifiers & HotKeyModifier::Win) text += "Win+";
  if (key >= VkF1 && key <= VkF24) return text + "F" + std::to_string(key - VkF1 + 1);
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return text + static_cast<char>(key);
  return text + Format("#%u", key);
}
