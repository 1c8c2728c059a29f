// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion on Linux, read-only: ProductName is
// PRETTY_NAME of os-release, ProductId /etc/machine-id, RegisteredOwner the user's full name (GECOS
// before the first comma, else the login name); RegisteredOrganization has no source and is absent.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace platform::linux {

// The installation's registration data, taken from the system when the key is opened.
class TMachineKey : public IRegistryKey {
public:
  TMachineKey();

  bool ValueExists(const std::string& name) override { return Find(name) != FValues.end(); }
  bool ReadValue(const std::string& name, TRegValue& value) override;
  size_t WriteValues(const std::vector<TNamedValue>&) override { return 0; }
  bool WriteString(const std::string&, const std::string&) override { return false; }
  bool DeleteValue(const std::string&) override { return false; }

private:
  using TValues = std::vector<std::pair<std::string, std::string>>;
  TValues::const_iterator Find(const std::string& name) const;
  TValues FValues;
};

}  // namespace platform::linux
