// The program's state files on Windows: %LOCALAPPDATA%\Brisko (the local application data folder,
// SHGetFolderPathW), each file written beside its place and moved over it (MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), set aside as NAME.damaged, NAME.damaged-2 ...
#pragma once
#include "platform/StateFiles.h"

namespace platform::win32 {

class TStateFiles : public platform::IStateFiles {
public:
  TStateRead Read(const std::string& name, size_t limit, std::string& text) override;
  bool Write(const std::string& name, std::string_view text) override;
  std::string SetAside(const std::string& name) override;
  std::string PathOf(const std::string& name) override;
};

}  // namespace platform::win32
