// System-wide keys and the active window's process on X11, through the application's xcb connection.
#include "widgetset/qt/X11Desktop.h"

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/WindowsNumbers.h"

namespace widgetset::qt {

namespace {

// xcb replies and errors are malloc'd for the caller, so TReply frees them with std::free.
struct TFree {
  void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using TReply = std::unique_ptr<T, TFree>;

// The lock keys the user may have on while pressing a hotkey: Caps Lock and Num Lock (Mod2).
constexpr std::array<uint16_t, 4> LockStates = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Alt maps to Mod1 and Win to Mod4. Modifier bits not listed here are dropped.
uint16_t X11Modifiers(uint32_t modifiers) {
  uint16_t mask = 0;
  if (modifiers & HotKeyModifier::Alt) mask |= XCB_MOD_MASK_1;
  if (modifiers & HotKeyModifier::Ctrl) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & HotKeyModifier::Shift) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & HotKeyModifier::Win) mask |= XCB_MOD_MASK_4;
  return mask;
}

// The keysym of a virtual key: letters as their lower-case keysyms, digits alike, F1-F24; 0 else.
xcb_keysym_t KeysymOf(uint32_t key) {
  // For ASCII letters the lower-case character code is the keysym, so 'Q' gives 'q'.
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  if (key >= '0' && key <= '9') return key;
  // The function-key keysyms run consecutively from 0xffbe, so VkF1 + 2 gives 0xffbe + 2, the
  // third one.
  if (key >= VkF1 && key <= VkF24) return 0xffbe + (key - VkF1);
  return 0;
}

// Fetches the mapping of every keycode and scans it flat, with perCode keysyms per keycode. Index
// k therefore belongs to keycode min_keycode + k / perCode: with perCode 7, a match at k = 15 is
// min_keycode + 2. The first match wins, and 0 is returned when the request fails or no keycode
// carries the keysym.
xcb_keycode_t KeycodeOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const uint8_t count = setup->max_keycode - setup->min_keycode + 1;
  const TReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
  if (!mapping) return 0;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int perCode = mapping->keysyms_per_keycode;
  const int length = xcb_get_keyboard_mapping_keysyms_length(mapping.get());
  for (int k = 0; k < length; ++k)
    if (keysyms[k] == keysym) return static_cast<xcb_keycode_t>(setup->min_keycode + k / perCode);
  return 0;
}

// The root window of the setup's first screen.
xcb_window_t RootWindow(xcb_connection_t* connection) {
  return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// A 32-bit property's first item, or 0.
uint32_t Property32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  // Asks for one 32-bit item from offset 0, without deleting the property.
  const TReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1), nullptr));
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return 0;
  uint32_t value = 0;
  std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
  return value;
}

}  // namespace

// Null when there is no Qt GUI application or it does not run on the X11 platform.
xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const TReply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
  // XCB_ATOM_NONE when the intern request fails.
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads _NET_ACTIVE_WINDOW from the root, then _NET_WM_PID from that window. A missing connection,
// active window or pid gives 0.
uint32_t ActiveWindowProcess() {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return 0;
  const xcb_window_t active =
      Property32(connection, RootWindow(connection), Atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  return active ? Property32(connection, active, Atom(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL) : 0;
}

TX11HotKeys::~TX11HotKeys() {
  for (const TGrab& grab : FGrabs) Ungrab(grab);
  if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

// An empty string means hotkeys are available. Otherwise the message names the Qt platform in use.
std::string TX11HotKeys::Unavailable() {
  if (X11Connection()) return {};
  return "此桌面（" + QGuiApplication::platformName().toStdString() + "）不提供全局热键";
}

// Fails without a connection, for a key KeysymOf does not know, or when no keycode carries the
// keysym. The key is grabbed once per lock combination so that Caps Lock or Num Lock being on
// still matches.
bool TX11HotKeys::Register(platform::IMessageWindow& window, int id, uint32_t modifiers, uint32_t key) {
  xcb_connection_t* connection = X11Connection();
  const xcb_keysym_t keysym = KeysymOf(key);
  const xcb_keycode_t code = connection && keysym ? KeycodeOf(connection, keysym) : 0;
  if (!code) return false;
  const TGrab grab{&window, id, code, X11Modifiers(modifiers)};
  // Another client's grab of any of the combinations answers BadAccess: the key is taken.
  bool taken = false;
  for (const uint16_t locks : LockStates) {
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection, 1, RootWindow(connection), grab.Modifiers | locks,
                                                          code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const TReply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    // All four grabs are sent and checked even after one fails, and Ungrab below releases
    // whichever of them succeeded.
    taken = taken || error;
  }
  if (taken) {
    Ungrab(grab);
    return false;
  }
  // Installed with the first key: the set is made before the application object.
  if (FGrabs.empty()) qGuiApp->installNativeEventFilter(this);
  FGrabs.push_back(grab);
  return true;
}

void TX11HotKeys::Unregister(platform::IMessageWindow& window, int id) {
  // Removes and ungrabs every grab with this window and id. The event filter goes once no grab is
  // left.
  std::erase_if(FGrabs, [&](const TGrab& grab) {
    if (grab.Window != &window || grab.Id != id) return false;
    Ungrab(grab);
    return true;
  });
  if (FGrabs.empty() && qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

void TX11HotKeys::Ungrab(const TGrab& grab) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return;
  for (const uint16_t locks : LockStates)
    xcb_ungrab_key(connection, grab.Code, RootWindow(connection), grab.Modifiers | locks);
  // The ungrab requests are unchecked, so flushing sends them now instead of leaving them
  // buffered.
  xcb_flush(connection);
}

bool TX11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  // Only xcb events are looked at, and only while some key is grabbed.
  if (eventType != "xcb_generic_event_t" || FGrabs.empty()) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client, so it is masked off before comparing the
  // type.
  if ((event->response_type & 0x7F) != XCB_KEY_PRESS) return false;
  const auto* press = static_cast<const xcb_key_press_event_t*>(message);
  // Lock bits are dropped here, matching the lock variants grabbed in Register. The remaining
  // modifiers must equal the grab's exactly.
  const uint16_t modifiers = press->state & (XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4);
  for (const TGrab& grab : FGrabs)
    if (grab.Code == press->detail && grab.Modifiers == modifiers) {
      // The hotkey is posted, so the window handles it later from the loop. Returning true keeps
      // Qt from also processing the key press.
      grab.Window->PostMessage(WmHotKey, static_cast<uintptr_t>(grab.Id), 0);
      return true;
    }
  return false;
}

}  // namespace widgetset::qt
