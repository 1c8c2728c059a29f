// Files the program keeps for itself between runs (the trim history), by name, in a folder of its own:
// written whole and atomically, read with a size limit, and set aside when they cannot be used.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// A read: the whole text; no such file; a file that is there but beyond the limit or unreadable.
enum class TStateRead { Ok, Missing, Unusable };

class IStateFiles {
public:
  virtual ~IStateFiles() = default;
  virtual TStateRead Read(const std::string& name, size_t limit, std::string& text) = 0;
  // Replaces the file with text (the folder made when missing): at every moment the file is either
  // the old one or the whole new one. False when it could not be written.
  virtual bool Write(const std::string& name, std::string_view text) = 0;
  // Moves a damaged file aside under a name of its own beside it; the name, or empty when it stays.
  virtual std::string SetAside(const std::string& name) = 0;
  // Where the file is, for the user.
  virtual std::string PathOf(const std::string& name) = 0;
};

}  // namespace platform
