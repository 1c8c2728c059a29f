// ShellExecuteW for OpenDocument (the mapping is in Shell.h).
#include "widgetset/win32/Shell.h"

#include "platform/win32/System.h"
#include "platform/win32/Utf16.h"

#include <windows.h>
#include <shellapi.h>

namespace widgetset::win32 {

bool TShell::OpenDocument(const std::string& verb, const std::string& file) {
  std::wstring wideVerb, wideFile;
  if (!platform::win32::ToUtf16(verb, wideVerb) || !platform::win32::ToUtf16(file, wideFile)) return false;
  // ShellExecuteW answers a value above 32 on success; a verb or file that will not convert to
  // UTF-16 fails before the call.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, wideVerb.c_str(), wideFile.c_str(), L"", L"", SW_SHOW)) > 32;
}

std::string TShell::InstalledDocument(const std::string& name) {
  const std::string program = platform::win32::TSystem().ExecutablePath();
  // With no backslash, npos plus one wraps to 0, so the bare name comes back; for dir\prog.exe and
  // help.pdf the result is dir\help.pdf.
  return program.substr(0, program.find_last_of('\\') + 1) + name;
}

}  // namespace widgetset::win32
