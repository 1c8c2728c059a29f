// The Win32 peers' common part (see ControlPeer.h): window classes, creation, property translation,
// routing of notifications, and group box and panel containers.
#include "widgetset/win32/ControlPeer.h"

#include <algorithm>

#include "platform/win32/Utf16.h"
#include "widgetset/win32/FontRaster.h"

namespace widgetset::win32 {

// Create recognises these classes by pointer, not by text, so callers must pass these constants
// and not equal strings of their own.
const wchar_t* const FormClassName = L"BriskoForm";
const wchar_t* const ContainerClassName = L"BriskoContainer";
const wchar_t* const PictureClassName = L"BriskoPicture";

namespace {

// Ties a window to its peer: set at WM_NCCREATE or by Adopt, and removed at WM_NCDESTROY or by
// Detach.
constexpr const wchar_t* PeerProperty = L"Brisko.Peer";
// The same id is needed by SetWindowSubclass and RemoveWindowSubclass for the pair to match.
constexpr UINT_PTR SubclassId = 1;

using platform::win32::Wide;

// Negative extents are clamped to 0, so inverted rectangles give empty windows rather than invalid
// sizes.
int Width(const TRect& r) { return std::max(r.Width(), 0); }
int Height(const TRect& r) { return std::max(r.Height(), 0); }

// The procedure of the set's own window classes.
LRESULT CALLBACK PeerWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Create passes the peer as the creation parameter, so FromHandle finds it from this message on;
  // anything sent earlier sees no peer and goes to DefWindowProc.
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetPropW(window, PeerProperty, create->lpCreateParams);
  }
  TControlPeer* peer = TControlPeer::FromHandle(window);
  // This is the last message a window gets; clearing the peer's handle keeps its destructor from
  // destroying the window a second time.
  if (msg == WM_NCDESTROY) {
    RemovePropW(window, PeerProperty);
    if (peer) peer->Detach();
    return DefWindowProcW(window, msg, wParam, lParam);
  }
  LRESULT result = 0;
  // Children's notifications are handled first; focus and mouse input then returns false, so
  // WindowMessage and DefWindowProc still see them.
  if (TControlPeer::RouteChildMessage(msg, wParam, lParam, result)) return result;
  if (peer && (peer->InputMessage(msg, lParam, result) || peer->WindowMessage(msg, wParam, lParam, result))) return result;
  return DefWindowProcW(window, msg, wParam, lParam);
}

// Native controls are subclassed to learn of their destruction, to report focus and mouse input, and,
// when they host children (the status bar), to pass the children's notifications on.
LRESULT CALLBACK NativeSubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  // The data is the peer given to Adopt; for a group box frame it is the container's peer, so the
  // handle comparisons below tell the frame from the control's own window.
  auto* peer = reinterpret_cast<TControlPeer*>(data);
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(window, NativeSubclassProc, SubclassId);
    RemovePropW(window, PeerProperty);
    // A frame's destruction must not detach the container, whose window still exists.
    if (peer->Handle() == window) peer->Detach();
    return DefSubclassProc(window, msg, wParam, lParam);
  }
  LRESULT result = 0;
  if (TControlPeer::RouteChildMessage(msg, wParam, lParam, result)) return result;
  if (peer->Handle() == window && peer->InputMessage(msg, lParam, result)) return result;
  if (msg == WM_ERASEBKGND && peer->Handle() != window) {
    // A group box frame paints only its edge and caption; its inside is the container's background.
    RECT client;
    GetClientRect(window, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, peer->ControlColor(reinterpret_cast<HDC>(wParam)));
    return 1;
  }
  return DefSubclassProc(window, msg, wParam, lParam);
}

// No class brush is given, so WM_ERASEBKGND is answered by the peer with its colour instead of by
// a fixed background.
ATOM RegisterPeerClass(HINSTANCE instance, const wchar_t* name, UINT style, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = PeerWindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  wc.hIcon = nullptr;
  return RegisterClassExW(&wc);
}

}  // namespace

// A top byte of 0xFF marks a system colour whose low byte is the GetSysColor index, e.g.
// 0xFF000005 gives GetSysColor(5); other colours keep their low 24 bits, e.g. 0x00123456 gives
// 0x123456.
COLORREF ToColorRef(TColor color) {
  if ((color & 0xFF000000u) == 0xFF000000u) return GetSysColor(static_cast<int>(color & 0xFF));
  if (color == clNone) return GetSysColor(COLOR_BTNFACE);
  return color & 0x00FFFFFF;
}

// Must run before any peer window is created; the returned atoms are not checked.
void RegisterPeerClasses(HINSTANCE instance) {
  RegisterPeerClass(instance, FormClassName, CS_DBLCLKS, nullptr);
  RegisterPeerClass(instance, ContainerClassName, CS_DBLCLKS, nullptr);
  RegisterPeerClass(instance, PictureClassName, CS_DBLCLKS, nullptr);
}

void UnregisterPeerClasses(HINSTANCE instance) {
  for (const wchar_t* name : {FormClassName, ContainerClassName, PictureClassName}) UnregisterClassW(name, instance);
}

// A null parent, or one that is not a Win32 control peer, yields a window made with no parent.
HWND ParentHandle(IControlPeer* parent) {
  auto* peer = dynamic_cast<TControlPeer*>(parent);
  return peer ? peer->ClientHandle() : nullptr;
}

// TControlPeer ---------------------------------------------------------------------------------

TControlPeer::TControlPeer(IPeerHost& widgets, TControl& control) : FWidgets(widgets), FControl(control) {}

// Detach comes before DestroyWindow, so the messages sent during destruction no longer find this
// peer: FromHandle gives null, and the subclass procedure sees a handle that is not its own.
TControlPeer::~TControlPeer() {
  if (FTooltip) DestroyWindow(FTooltip);
  if (!FHandle) return;
  HWND window = FHandle;
  Detach();
  DestroyWindow(window);
}

void TControlPeer::Detach() {
  if (FHandle) RemovePropW(FHandle, PeerProperty);
  FHandle = nullptr;
}

// A window without the property gives null, so native windows that were never adopted are ignored.
TControlPeer* TControlPeer::FromHandle(HWND window) {
  return window ? static_cast<TControlPeer*>(GetPropW(window, PeerProperty)) : nullptr;
}

// Both window procedures call this, so a notification reaches the child's peer whichever kind of
// window its parent is. Menu and accelerator WM_COMMANDs have a zero lParam, find no peer and are
// left to the caller.
bool TControlPeer::RouteChildMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      if (TControlPeer* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        child->Notified(HIWORD(wParam));
        result = 0;
        return true;
      }
      return false;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      TControlPeer* child = header ? FromHandle(header->hwndFrom) : nullptr;
      // The child's Notify decides both whether the message counts as handled and what result is
      // returned.
      return child && child->Notify(*header, result);
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (TControlPeer* child = FromHandle(reinterpret_cast<HWND>(lParam))) {
        child->Scrolled();
        result = 0;
        return true;
      }
      return false;
    // Only a non-null brush counts as handled; peers that return null (buttons, combo boxes) keep
    // the system's drawing.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
      if (TControlPeer* child = FromHandle(reinterpret_cast<HWND>(lParam)))
        if (HBRUSH brush = child->ControlColor(reinterpret_cast<HDC>(wParam))) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      return false;
    default:
      return false;
  }
}

// The set's own classes are tied to the peer during creation through the creation parameter;
// native controls are tied only afterwards by Adopt, so their creation messages never reach the
// peer. If creation fails, FHandle stays null and nothing else is done.
void TControlPeer::Create(DWORD exStyle, const wchar_t* className, DWORD style, HWND parent) {
  const bool own = className == FormClassName || className == ContainerClassName || className == PictureClassName;
  FHandle = CreateWindowExW(exStyle, className, L"", style, 0, 0, 0, 0, parent, nullptr, FWidgets.Instance(),
                            own ? this : nullptr);
  if (!FHandle) return;
  if (!own) Adopt(FHandle);
  if (parent) SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The property serves notifications routed by the parent, and the subclass data serves the
// window's own messages.
void TControlPeer::Adopt(HWND window) {
  SetPropW(window, PeerProperty, this);
  SetWindowSubclass(window, NativeSubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(this));
}

// SWP_FRAMECHANGED makes Windows recompute the frame, which a changed border style such as
// WS_EX_CLIENTEDGE needs before it shows.
void TControlPeer::SetStyleBit(int which, LONG bit, bool on) {
  const LONG style = GetWindowLongW(FHandle, which);
  SetWindowLongW(FHandle, which, on ? style | bit : style & ~bit);
  SetWindowPos(FHandle, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TControlPeer::SetBounds(const TRect& r) {
  SetWindowPos(FHandle, nullptr, r.Left, r.Top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE);
}

// SW_SHOWNA shows the control without activating it or its window.
void TControlPeer::SetVisible(bool visible) { ShowWindow(FHandle, visible ? SW_SHOWNA : SW_HIDE); }

void TControlPeer::SetEnabled(bool enabled) { EnableWindow(FHandle, enabled); }

void TControlPeer::SetText(const std::string& text) { SetWindowTextW(FHandle, Wide(text).c_str()); }

// The font colour is kept for ControlColor, because WM_SETFONT carries only the typeface.
void TControlPeer::SetFont(const gfx::TFontSpec& font) {
  FTextColor = ToColorRef(font.Color);
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(FWidgets.Fonts().Font(font)), TRUE);
}

// The colour is only stored here; it takes effect at the next erase and the next WM_CTLCOLOR
// answer.
void TControlPeer::SetColor(TColor color) {
  FColor = color;
  InvalidateRect(FHandle, nullptr, TRUE);
}

void TControlPeer::SetFocus() { ::SetFocus(FHandle); }

// The tool is keyed by the control's window and owned by its parent; TTF_SUBCLASS lets the tooltip
// watch the mouse itself. The wide buffer must outlive the SendMessage calls that read lpszText.
void TControlPeer::SetHint(const std::string& hint) {
  std::wstring text = Wide(hint);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(FHandle);
  tool.uId = reinterpret_cast<UINT_PTR>(FHandle);
  tool.lpszText = text.data();
  if (FTooltip) {
    SendMessageW(FTooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  // No tooltip is made for an empty hint; once one exists, an empty hint only updates its text.
  if (hint.empty()) return;
  FTooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, tool.hwnd, nullptr, nullptr,
                             nullptr);
  SendMessageW(FTooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

HBRUSH TControlPeer::ControlColor(HDC dc) {
  SetTextColor(dc, FTextColor);
  SetBkColor(dc, ToColorRef(FColor));
  return FWidgets.Brush(FColor);
}

// The set's own classes have no class brush, so erasing fills the client area with the peer's
// colour; a result of 1 reports the background as erased.
bool TControlPeer::WindowMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  if (msg != WM_ERASEBKGND) return false;
  RECT client;
  GetClientRect(FHandle, &client);
  FillRect(reinterpret_cast<HDC>(wParam), &client, FWidgets.Brush(FColor));
  result = 1;
  return true;
}

// Coordinates are read as signed shorts because, during capture, a release outside the window
// gives negative positions.
bool TControlPeer::InputMessage(UINT msg, LPARAM lParam, LRESULT& result) {
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (msg) {
    case WM_SETFOCUS:
      FControl.UserFocused();
      return false;
    case WM_LBUTTONDOWN:
      if (!FReportsMouse) return false;
      // Capture makes the release arrive here even when it happens outside the control, so every
      // reported press gets its UserMouseUp.
      SetCapture(FHandle);
      FControl.UserMouseDown(x, y);
      return false;
    case WM_LBUTTONUP:
      if (!FReportsMouse) return false;
      if (GetCapture() == FHandle) ReleaseCapture();
      FControl.UserMouseUp(x, y);
      return false;
    case WM_SETCURSOR:
      // Only the client area is overridden, and only while the host has a cursor set; borders keep
      // their sizing cursors.
      if (LOWORD(lParam) != HTCLIENT || !FWidgets.OverrideCursor()) return false;
      ::SetCursor(FWidgets.OverrideCursor());
      result = TRUE;
      return true;
    default:
      return false;
  }
}

// TContainerPeer ------------------------------------------------------------------------------

TContainerPeer::TContainerPeer(IPeerHost& widgets, TWinControl& control, HWND parent, bool groupFrame)
    : TControlPeer(widgets, control) {
  // WS_EX_CONTROLPARENT lets dialog-style keyboard navigation move into the container's children.
  Create(WS_EX_CONTROLPARENT, ContainerClassName, WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, parent);
  if (!FHandle || !groupFrame) return;
  // The frame is a child of the container at 0,0; it has no size until SetBounds makes it cover
  // the whole container.
  FFrame = CreateWindowExW(0, L"BUTTON", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX, 0, 0, 0, 0,
                           FHandle, nullptr, FWidgets.Instance(), nullptr);
  if (!FFrame) return;
  Adopt(FFrame);
  // Beneath the box's children, so that it never paints over them.
  SetWindowPos(FFrame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TContainerPeer::SetBounds(const TRect& r) {
  TControlPeer::SetBounds(r);
  if (FFrame) SetWindowPos(FFrame, nullptr, 0, 0, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void TContainerPeer::SetEnabled(bool enabled) {
  TControlPeer::SetEnabled(enabled);
  if (FFrame) EnableWindow(FFrame, enabled);  // the frame's caption greys with the box
}

void TContainerPeer::SetText(const std::string& text) {
  // A panel's caption is not shown (the program's panel has none).
  if (FFrame) SetWindowTextW(FFrame, Wide(text).c_str());
}

// Only the frame draws text, so the container window itself gets no WM_SETFONT.
void TContainerPeer::SetFont(const gfx::TFontSpec& font) {
  FTextColor = ToColorRef(font.Color);
  if (FFrame) SendMessageW(FFrame, WM_SETFONT, reinterpret_cast<WPARAM>(FWidgets.Fonts().Font(font)), TRUE);
}

// RDW_ALLCHILDREN repaints the frame as well, whose inside the subclass procedure fills with this
// colour.
void TContainerPeer::SetColor(TColor color) {
  FColor = color;
  RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

bool TContainerPeer::WindowMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_PRINTCLIENT) {
    // Themed controls ask their parent for the background under them this way.
    RECT client;
    GetClientRect(FHandle, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, FWidgets.Brush(FColor));
    result = 0;
    return true;
  }
  return TControlPeer::WindowMessage(msg, wParam, lParam, result);
}

}  // namespace widgetset::win32
