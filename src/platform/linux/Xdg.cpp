// The XDG base directory rules for the configuration folder.
#include "platform/linux/Xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform::linux {

namespace {

// Relative values of an XDG variable are invalid by the base-directory rules and are ignored; a
// relative HOME would put the files wherever the program was started, so it counts as unset.
std::string BaseHome(const char* variable, const char* underHome) {
  std::string dir;
  const char* xdg = std::getenv(variable);
  if (xdg && xdg[0] == '/') {
    dir = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = getpwuid(getuid());
      home = pw && pw->pw_dir ? pw->pw_dir : "/";
    }
    dir = std::string(home) + underHome;
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace

std::string ConfigHome() { return BaseHome("XDG_CONFIG_HOME", "/.config"); }

std::string StateHome() { return BaseHome("XDG_STATE_HOME", "/.local/state"); }

}  // namespace platform::linux
