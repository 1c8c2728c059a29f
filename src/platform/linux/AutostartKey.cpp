// The autostart entry as the Run key's one value (see AutostartKey.h).
#include "platform/linux/AutostartKey.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/CommandLine.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/Files.h"
#include "platform/linux/RegFile.h"

namespace platform::linux {

namespace {
// A larger file reads as no value, and WriteString then replaces it, having nothing to compare it
// with.
constexpr size_t MaxDesktopFileSize = 1u << 20;
}

// FDir is declared before FFile, so it is set before FileIn reads it.
TAutostartKey::TAutostartKey(const TAutostartNames& names, std::string dir, bool writable)
    : FNames(names), FDir(std::move(dir)), FFile(FileIn(FDir)), FWritable(writable) {}

bool TAutostartKey::PrepareFolder(const std::string& configDir, const std::string& dir) {
  std::string why;
  // Creating the entry's file inside dir needs write and search rights on it; the reason text is
  // dropped.
  return MakeFolders(configDir, 0700, why) && MakeFolders(dir, 0700, why) && access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string TAutostartKey::FileText(const std::string& commandLine, const std::vector<std::string>& args) const {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" + EscapeValue(FNames.ApplicationTitle) + "\n"
         "Exec=" + EscapeValue(ExecLine(args)) + "\n"
         "Icon=brisko\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n"
         "X-Brisko-CommandLine=" + EscapeValue(commandLine) + "\n";
}

bool TAutostartKey::ValueExists(const std::string& name) {
  struct stat st;
  // lstat, so a dangling symbolic link in the entry's place still counts as the value existing.
  return SameName(name, FNames.RunValue) && lstat(FFile.c_str(), &st) == 0;
}

bool TAutostartKey::ReadValue(const std::string& name, TRegValue& value) {
  std::string text, why, exec, commandLine;
  if (!SameName(name, FNames.RunValue) || ReadFile(FFile, MaxDesktopFileSize, text, why) != TReadResult::Ok)
    return false;
  std::vector<std::string> args;
  const bool hasExec = DesktopEntryValue(text, "Exec", exec) && ParseExec(exec, args);
  // The kept line wins only while it splits into Exec's arguments, or when Exec is absent or
  // malformed; after an edit to Exec, the line is rebuilt from Exec instead.
  if (DesktopEntryValue(text, "X-Brisko-CommandLine", commandLine) && (!hasExec || SplitCommandLine(commandLine) == args)) {
    SetStringValue(value, commandLine);
    return true;
  }
  if (!hasExec) return false;
  SetStringValue(value, JoinCommandLine(args));
  return true;
}

bool TAutostartKey::WriteString(const std::string& name, const std::string& value) {
  // A launcher refuses an entry that is not UTF-8: such a path is refused here, so that the save fails
  // rather than reports an entry that will never start.
  if (!FWritable || !SameName(name, FNames.RunValue) || value.find('\0') != std::string::npos || !IsValidUtf8(value))
    return false;
  const std::vector<std::string> args = SplitCommandLine(value);
  // An empty argument list or an empty program is refused: Exec must name a program.
  if (args.empty() || args[0].empty()) return false;
  const std::string text = FileText(value, args);
  std::string old, why;
  // An entry already holding exactly this text is left untouched, so saving unchanged settings
  // rewrites nothing.
  if (ReadFile(FFile, MaxDesktopFileSize, old, why) == TReadResult::Ok && old == text) return true;
  // WriteTarget follows a symbolic link at the entry's path, so the linked file is replaced, not
  // the link.
  return MakeFolders(FDir, 0700, why) && ReplaceFile(WriteTarget(FFile), text, 0644, why);
}

bool TAutostartKey::DeleteValue(const std::string& name) {
  if (!FWritable) return false;
  // Other names and an already missing file (ENOENT) count as deleted.
  if (!SameName(name, FNames.RunValue)) return true;
  return unlink(FFile.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform::linux
