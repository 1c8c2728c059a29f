// The Win32 widget set (see WidgetSet.h): the peer factories, the message loop, message boxes, the
// cursor and the desktop's work area.
#include "widgetset/win32/WidgetSet.h"

#include "platform/win32/Utf16.h"
#include "ui/Forms.h"
#include "widgetset/win32/FontRaster.h"
#include "widgetset/win32/MessageWindow.h"
#include "widgetset/win32/ControlPeer.h"

namespace widgetset::win32 {

// The peer factories, one per control kind, each in the kind's own peer file.
std::unique_ptr<IPeer> MakeFormPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeLabelPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeEditPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeGroupBoxPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakePanelPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeButtonPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeCheckBoxPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeComboBoxPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeListBoxPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeTrackBarPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeStatusBarPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakePicturePeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeHotKeyPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakePageControlPeer(IPeerHost&, TComponent&, IControlPeer*);
std::unique_ptr<IPeer> MakeTabSheetPeer(IPeerHost&, TComponent&, IControlPeer*);

namespace {

// Tab, Enter and Escape in a window of the program go to its form, which decides what they do.
bool GiveKeyToForm(const MSG& msg) {
  // Only key presses of these three keys are considered; their releases go the normal way.
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_TAB && msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return false;
  // When the root window has no peer, or its control is not a form, the key is handled normally.
  TControlPeer* peer = TControlPeer::FromHandle(GetAncestor(msg.hwnd, GA_ROOT));
  auto* form = peer ? dynamic_cast<TCustomForm*>(&peer->Control()) : nullptr;
  if (!form) return false;
  // GetKeyState gives Shift as it was when this key was queued, not as it is now.
  const unsigned shift = GetKeyState(VK_SHIFT) < 0 ? ShiftState::Shift : 0;
  const TKey key = msg.wParam == VK_TAB ? TKey::Tab : msg.wParam == VK_RETURN ? TKey::Return : TKey::Escape;
  // True means the form took the key: Dispatch then neither translates nor dispatches it, so no
  // WM_CHAR follows.
  return form->UserKeyDown(key, shift);
}

void Dispatch(const MSG& msg) {
  if (GiveKeyToForm(msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

using platform::win32::Wide;

}  // namespace

TWidgetSet::TWidgetSet(HINSTANCE instance)
    : FInstance(instance ? instance : GetModuleHandleW(nullptr)), FFonts(std::make_unique<TFontRaster>()) {
  // This must run before any peer creates a window of these common control classes.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterPeerClasses(FInstance);
  TMessageWindow::RegisterWindowClass(FInstance);
  // Canvas text goes through FFonts from here until the destructor removes it.
  gfx::SetFontRaster(FFonts.get());
  // Each peer interface is tied to its factory; Add wraps the factory so it receives this set as
  // host.
  Add<IFormPeer>(MakeFormPeer);
  Add<ILabelPeer>(MakeLabelPeer);
  Add<IEditPeer>(MakeEditPeer);
  Add<IGroupBoxPeer>(MakeGroupBoxPeer);
  Add<IPanelPeer>(MakePanelPeer);
  Add<IButtonPeer>(MakeButtonPeer);
  Add<ICheckBoxPeer>(MakeCheckBoxPeer);
  Add<IComboBoxPeer>(MakeComboBoxPeer);
  Add<IListBoxPeer>(MakeListBoxPeer);
  Add<ITrackBarPeer>(MakeTrackBarPeer);
  Add<IStatusBarPeer>(MakeStatusBarPeer);
  Add<IPicturePeer>(MakePicturePeer);
  Add<IHotKeyPeer>(MakeHotKeyPeer);
  Add<IPageControlPeer>(MakePageControlPeer);
  Add<ITabSheetPeer>(MakeTabSheetPeer);
}

TWidgetSet::~TWidgetSet() {
  // The menu owner's window must be gone before its class is unregistered. The font raster is
  // removed before FFonts is freed with the members.
  FMenuOwner.reset();
  gfx::SetFontRaster(nullptr);
  TMessageWindow::UnregisterWindowClass(FInstance);
  UnregisterPeerClasses(FInstance);
  // Only brushes this set created are stored here; system-colour brushes never are.
  for (auto& [color, brush] : FBrushes) DeleteObject(brush);
}

HBRUSH TWidgetSet::Brush(TColor color) {
  // A colour whose top byte is 0xFF names a system colour by its low byte, so 0xFF000005 gives
  // GetSysColorBrush(5). These brushes belong to the system and are never stored or deleted here.
  if ((color & 0xFF000000u) == 0xFF000000u) return GetSysColorBrush(static_cast<int>(color & 0xFF));
  if (auto found = FBrushes.find(color); found != FBrushes.end()) return found->second;
  // Every other colour gets one brush, made on first use and kept until the set is destroyed.
  HBRUSH brush = CreateSolidBrush(ToColorRef(color));
  FBrushes.emplace(color, brush);
  return brush;
}

std::unique_ptr<platform::IMessageWindow> TWidgetSet::CreateMessageWindow(platform::TWindowProc proc) {
  return std::make_unique<TMessageWindow>(FInstance, std::move(proc));
}

void TWidgetSet::QuitReceived() {
  FQuit = true;
  // Application may be null; in that case only FQuit records the quit.
  if (Application) Application->Terminate();
}

void TWidgetSet::HandleMessage() {
  // After WM_QUIT the queue may stay empty for good; waiting on it would never return.
  if (FQuit) {
    QuitReceived();
    return;
  }
  MSG msg;
  // GetMessageW answers 0 for WM_QUIT, above 0 for any other message and -1 on error; on error the
  // call simply returns.
  const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0) QuitReceived();
  else if (got > 0) Dispatch(msg);
}

void TWidgetSet::ProcessMessages() {
  MSG msg;
  // Stops at the first WM_QUIT and leaves later messages queued; WM_QUIT itself is never
  // dispatched.
  while (!FQuit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) QuitReceived();
    else Dispatch(msg);
  }
}

int TWidgetSet::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  return MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(caption).c_str(), flags);
}

void TWidgetSet::SetCursor(TCursor cursor) {
  switch (cursor) {
    case TCursor::Default: FOverrideCursor = nullptr; break;
    // LoadCursorW with no module gives shared system cursors, which need no destroying.
    case TCursor::HourGlass: FOverrideCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)); break;
    case TCursor::Arrow: FOverrideCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)); break;
  }
  // Peers read FOverrideCursor through OverrideCursor(); setting it here also changes the cursor
  // at once, without waiting for the mouse to move.
  if (FOverrideCursor) {
    ::SetCursor(FOverrideCursor);
    return;
  }
  // Back to each window's own cursor: let the window under the mouse choose it again.
  POINT at;
  HWND under = GetCursorPos(&at) ? WindowFromPoint(at) : nullptr;
  // Only a window of this thread is asked, so no other program's window receives the message.
  if (under && GetWindowThreadProcessId(under, nullptr) == GetCurrentThreadId())
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

TRect TWidgetSet::DesktopRect() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // If the call fails, area keeps the full screen size set above.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return {area.left, area.top, area.right, area.bottom};
}

int TWidgetSet::PopupMenu(const std::vector<TMenuEntry>& entries, TPoint at) {
  // Created on first use with a procedure that ignores every message, then reused by later menus
  // until the destructor resets it.
  if (!FMenuOwner) FMenuOwner = CreateMessageWindow([](uint32_t, uintptr_t, intptr_t) {});
  return win32::PopupMenu(static_cast<TMessageWindow&>(*FMenuOwner).Handle(), entries, at);
}

uint32_t TWidgetSet::TaskbarCreatedMessage() {
  // Registered once per process. It is the number the shell broadcasts when the taskbar is created
  // again, and the same string yields the same number for every program in the session.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

TPoint TWidgetSet::CursorPos() {
  POINT at{0, 0};
  GetCursorPos(&at);
  return {at.x, at.y};
}

unsigned TWidgetSet::KeyboardShiftState() {
  // The high bit of GetAsyncKeyState is the key's state now, not its state when a queued message
  // was made, unlike GiveKeyToForm's GetKeyState.
  const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  return (down(VK_SHIFT) ? ShiftState::Shift : 0) | (down(VK_CONTROL) ? ShiftState::Ctrl : 0) |
         (down(VK_MENU) ? ShiftState::Alt : 0);
}

uint32_t TWidgetSet::DoubleClickTime() { return GetDoubleClickTime(); }

bool TWidgetSet::RegisterHotKey(platform::IMessageWindow& window, int id, uint32_t modifiers, uint32_t key) {
  // window must come from CreateMessageWindow; its procedure then receives WM_HOTKEY with id as
  // wParam.
  return ::RegisterHotKey(static_cast<TMessageWindow&>(window).Handle(), id, modifiers, key) != FALSE;
}

void TWidgetSet::UnregisterHotKey(platform::IMessageWindow& window, int id) {
  ::UnregisterHotKey(static_cast<TMessageWindow&>(window).Handle(), id);
}

uint32_t TWidgetSet::ForegroundProcessId() {
  DWORD process = 0;
  if (HWND window = GetForegroundWindow()) GetWindowThreadProcessId(window, &process);
  return process;
}

}  // namespace widgetset::win32
