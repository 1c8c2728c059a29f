// The XDG base directories: the settings and the autostart entry live under the configuration
// folder, the trim history under the state folder.
#pragma once
#include <string>

namespace platform::linux {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config, else the password database's home
// directory + "/.config"; without a trailing slash.
std::string ConfigHome();
// The same for the state folder: $XDG_STATE_HOME, else $HOME/.local/state.
std::string StateHome();

}  // namespace platform::linux
