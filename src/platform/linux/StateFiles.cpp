// The program's state files on Linux (see StateFiles.h).
#include "platform/linux/StateFiles.h"

#include "platform/linux/Files.h"
#include "platform/linux/Xdg.h"

namespace platform::linux {

namespace {

// The folder is worked out from StateHome again on every call.
std::string Folder() { return StateHome() + "/brisko"; }

}  // namespace

// Only Ok and Missing keep their meaning; a file over limit and every other read failure become
// Unusable.
TStateRead TStateFiles::Read(const std::string& name, size_t limit, std::string& text) {
  std::string why;
  switch (ReadFile(PathOf(name), limit, text, why)) {
    case TReadResult::Ok:
      return TStateRead::Ok;
    case TReadResult::Missing:
      return TStateRead::Missing;
    default:
      return TStateRead::Unusable;
  }
}

bool TStateFiles::Write(const std::string& name, std::string_view text) {
  std::string why;
  // The folder is made before each replacement. The reason text is dropped, so the caller learns
  // only false.
  return MakeFolders(Folder(), 0700, why) && ReplaceFile(PathOf(name), text, 0600, why);
}

std::string TStateFiles::SetAside(const std::string& name) {
  std::string why;
  return platform::linux::SetAside(PathOf(name), why);
}

std::string TStateFiles::PathOf(const std::string& name) { return Folder() + "/" + name; }

}  // namespace platform::linux
