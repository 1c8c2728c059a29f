// The program's state files on Windows (see StateFiles.h).
#include "platform/win32/StateFiles.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win32/Utf16.h"

namespace platform::win32 {

namespace {

// The local application data folder of the current user with Brisko appended. CSIDL_FLAG_CREATE
// has the shell create the base folder when it is absent, but the Brisko folder itself is created
// only by Write. The answer is empty when the shell refuses.
std::wstring Folder() {
  wchar_t path[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
    return {};
  return std::wstring(path) + L"\\Brisko";
}

// Owns one handle from CreateFileW and closes it when it leaves scope. CreateFileW reports failure
// as INVALID_HANDLE_VALUE, which is never closed and is the only value Valid rejects.
class THandle {
public:
  explicit THandle(HANDLE handle) : FHandle(handle) {}
  ~THandle() {
    if (FHandle != INVALID_HANDLE_VALUE) CloseHandle(FHandle);
  }
  THandle(const THandle&) = delete;
  THandle& operator=(const THandle&) = delete;
  HANDLE Get() const { return FHandle; }
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }

private:
  HANDLE FHandle;
};

}  // namespace

TStateRead TStateFiles::Read(const std::string& name, size_t limit, std::string& text) {
  const THandle file(CreateFileW(Wide(PathOf(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) {
    const DWORD error = GetLastError();
    // Only an absent file or folder counts as Missing, so a caller can tell a first run from a
    // file that exists but cannot be opened.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? TStateRead::Missing : TStateRead::Unusable;
  }
  LARGE_INTEGER size{};
  // The size is checked before anything is allocated. A negative size, or one over limit, is
  // Unusable; with a limit of 0 only an empty file passes.
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || static_cast<uint64_t>(size.QuadPart) > limit)
    return TStateRead::Unusable;
  text.assign(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  // An empty file skips ReadFile. A read that fails or comes up short makes the result Unusable,
  // even though text already holds the zero-filled size.
  const bool read = text.empty() || (ReadFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr) && got == text.size());
  return read ? TStateRead::Ok : TStateRead::Unusable;
}

bool TStateFiles::Write(const std::string& name, std::string_view text) {
  const std::wstring folder = Folder();
  if (folder.empty() || (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)) return false;
  // The process id in the temporary name keeps two running copies of the program from writing to
  // the same temporary file.
  const std::wstring path = Wide(PathOf(name)), temporary = path + L".tmp-" + std::to_wstring(GetCurrentProcessId());
  bool written = false;
  {
    // The inner block closes the temporary file before the move below. The handle shares nothing,
    // so an open handle would block the move.
    const THandle file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD put = 0;
    written = file.Valid() && WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &put, nullptr) &&
              put == text.size() && FlushFileBuffers(file.Get());
  }
  // The old file is replaced only by one that was written completely and flushed, so a failed step
  // leaves the previous file whole and deletes the temporary.
  if (written && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  DeleteFileW(temporary.c_str());
  return false;
}

std::string TStateFiles::SetAside(const std::string& name) {
  const std::string path = PathOf(name);
  for (int n = 1; n < 1000; ++n) {
    // Tries NAME.damaged, then NAME.damaged-2 up to NAME.damaged-999. A name already taken moves
    // on to the next one. Any other refusal, such as a missing source, ends with an empty answer,
    // as does running out of names.
    const std::string aside = path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    // Never over another file: without MOVEFILE_REPLACE_EXISTING an existing name refuses.
    if (MoveFileExW(Wide(path).c_str(), Wide(aside).c_str(), MOVEFILE_WRITE_THROUGH)) return aside;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

std::string TStateFiles::PathOf(const std::string& name) { return ToUtf8(Folder()) + "\\" + name; }

}  // namespace platform::win32
