// Notification icons and pop-up menus on Windows (see NotifyArea.h).
#include "widgetset/win32/NotifyArea.h"

#include "platform/win32/Utf16.h"
#include "widgetset/win32/Icons.h"
#include "widgetset/win32/MessageWindow.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

namespace widgetset::win32 {

// Frees the image handles still stored for icons that were never deleted.
TNotifyArea::~TNotifyArea() {
  for (const auto& [id, icon] : FIcons) DestroyIcon(icon);
}

bool TNotifyArea::Call(TNotifyIconOp op, const TNotifyIconData& data) {
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof record;
  // data.Window must be a TMessageWindow, and the icon's callback messages arrive at its window.
  record.hWnd = static_cast<TMessageWindow*>(data.Window)->Handle();
  record.uID = static_cast<UINT>(data.Id);
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = data.CallbackMessage;
  record.hIcon = data.Icon ? MakeIcon(*data.Icon, GetSystemMetrics(SM_CXSMICON)) : nullptr;
  // Cut one short of the buffer, so the last slot keeps the zero of the cleared record; the
  // balloon's title and text below are cut the same way.
  const std::wstring tip = platform::win32::Wide(data.Tip).substr(0, std::size(record.szTip) - 1);
  std::copy(tip.begin(), tip.end(), record.szTip);
  // A balloon is added only when its text is non-empty; a title without text adds nothing.
  if (!data.Balloon.empty()) {
    record.uFlags |= NIF_INFO;
    record.dwInfoFlags = NIIF_INFO;
    const std::wstring title = platform::win32::Wide(data.BalloonTitle).substr(0, std::size(record.szInfoTitle) - 1);
    const std::wstring text = platform::win32::Wide(data.Balloon).substr(0, std::size(record.szInfo) - 1);
    std::copy(title.begin(), title.end(), record.szInfoTitle);
    std::copy(text.begin(), text.end(), record.szInfo);
  }
  const DWORD message = op == TNotifyIconOp::Add ? NIM_ADD : op == TNotifyIconOp::Modify ? NIM_MODIFY : NIM_DELETE;
  const bool done = Shell_NotifyIconW(message, &record) != FALSE;
  // The shell keeps its own copy of the image: the previous handle of this icon can go.
  if (HICON previous = FIcons[data.Id]) DestroyIcon(previous);
  FIcons[data.Id] = record.hIcon;
  // On Delete the new handle is freed too and the id is forgotten, whether or not the shell call
  // succeeded.
  if (op == TNotifyIconOp::Delete) {
    if (record.hIcon) DestroyIcon(record.hIcon);
    FIcons.erase(data.Id);
  }
  return done;
}

// Returns the chosen entry's index, or -1 when the menu is dismissed or cannot be created.
// Separators still take an id, so ids stay in step with entries.
int PopupMenu(HWND owner, const std::vector<TMenuEntry>& entries, TPoint at) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    const TMenuEntry& entry = entries[i];
    UINT flags = entry.Separator ? MF_SEPARATOR : MF_STRING;
    if (entry.Checked) flags |= MF_CHECKED;
    if (!entry.Enabled) flags |= MF_GRAYED;
    // Command ids count from 1: TrackPopupMenu answers 0 for a dismissed menu.
    AppendMenuW(menu, flags, i + 1, entry.Separator ? nullptr : platform::win32::Wide(entry.Caption).c_str());
    if (entry.Default) SetMenuDefaultItem(menu, static_cast<UINT>(i), TRUE);
  }
  // Making the owner the foreground window before tracking, and posting WM_NULL to it afterwards,
  // lets the menu close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.X, at.Y, 0, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  // Example: choosing the third entry gives command 3 and so index 2; a dismissed menu gives 0 and
  // so -1.
  return chosen - 1;
}

}  // namespace widgetset::win32
