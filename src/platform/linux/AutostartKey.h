// The machine's Run key on Linux: one value, the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/<file>.desktop, whose text is the Windows-style command line
// (platform/CommandLine.h) the entry runs; its Exec line is written as a desktop launcher reads it.
#pragma once
#include <string>

#include "platform/Registry.h"

namespace platform::linux {

// The names the program gives its logon entry: the Run key's value and the entry's title.
struct TAutostartNames {
  std::string RunValue;
  std::string ApplicationTitle;
};

// The value exists while the entry's file does. Writing needs a key opened for writing; reading the
// command line kept beside Exec answers it while it still means what Exec runs (someone may have
// edited the entry), else the command line is rebuilt from Exec.
class TAutostartKey : public IRegistryKey {
public:
  TAutostartKey(const TAutostartNames& names, std::string dir, bool writable);

  // Makes the autostart folder if needed; false when it cannot be made or written, so that the key
  // cannot be opened for writing.
  static bool PrepareFolder(const std::string& configDir, const std::string& dir);

  bool ValueExists(const std::string& name) override;
  bool ReadValue(const std::string& name, TRegValue& value) override;
  size_t WriteValues(const std::vector<TNamedValue>&) override { return 0; }
  bool WriteString(const std::string& name, const std::string& value) override;
  bool DeleteValue(const std::string& name) override;

  // The entry's file in an autostart folder.
  static std::string FileIn(const std::string& dir) { return dir + "/brisko-memory.desktop"; }

private:
  std::string FileText(const std::string& commandLine, const std::vector<std::string>& args) const;

  const TAutostartNames& FNames;
  std::string FDir, FFile;
  bool FWritable;
};

}  // namespace platform::linux
