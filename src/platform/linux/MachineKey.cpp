// The read-only registration key (see MachineKey.h).
#include "platform/linux/MachineKey.h"

#include <algorithm>

#include "platform/linux/MachineInfo.h"
#include "platform/linux/RegFile.h"

namespace platform::linux {

// The three values are taken from the system once, when the key is made, and never refreshed; a
// source that yields empty text stays in the list, but Find passes it over.
TMachineKey::TMachineKey()
    : FValues{{"ProductName", ProductName()}, {"ProductId", MachineId()}, {"RegisteredOwner", OwnerName()}} {}

bool TMachineKey::ReadValue(const std::string& name, TRegValue& value) {
  const auto found = Find(name);
  if (found == FValues.end()) return false;
  SetStringValue(value, found->second);
  return true;
}

// Only an entry with non-empty text counts, so ValueExists and ReadValue both report an empty
// source as an absent value.
TMachineKey::TValues::const_iterator TMachineKey::Find(const std::string& name) const {
  return std::find_if(FValues.begin(), FValues.end(),
                      [&name](const auto& v) { return SameName(name, v.first) && !v.second.empty(); });
}

}  // namespace platform::linux
