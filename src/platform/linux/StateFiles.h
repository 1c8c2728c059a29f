// The program's state files on Linux: $XDG_STATE_HOME/brisko (else ~/.local/state/brisko), made with
// mode 0700; each file replaced atomically (ReplaceFile, mode 0600) and set aside as NAME.damaged.
#pragma once
#include "platform/StateFiles.h"

namespace platform::linux {

class TStateFiles : public platform::IStateFiles {
public:
  TStateRead Read(const std::string& name, size_t limit, std::string& text) override;
  bool Write(const std::string& name, std::string_view text) override;
  std::string SetAside(const std::string& name) override;
  std::string PathOf(const std::string& name) override;
};

}  // namespace platform::linux
