// What an X11 desktop gives beyond Qt: atoms, system-wide keys (passive grabs on the root window,
// reported as WmHotKey to the message window that registered them) and the process of the active
// window (_NET_ACTIVE_WINDOW's _NET_WM_PID). Off X11 (Wayland, offscreen) there are neither.
#pragma once
#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "platform/MessageWindow.h"

namespace widgetset::qt {

// The application's X11 connection; null off X11.
xcb_connection_t* X11Connection();
xcb_atom_t Atom(xcb_connection_t* connection, const char* name);

// The process owning the active window; 0 when there is none or it does not say.
uint32_t ActiveWindowProcess();

class TX11HotKeys : public QAbstractNativeEventFilter {
public:
  TX11HotKeys() = default;
  ~TX11HotKeys() override;
  TX11HotKeys(const TX11HotKeys&) = delete;
  TX11HotKeys& operator=(const TX11HotKeys&) = delete;

  // key is a virtual-key code (letters, digits, F1-F24), modifiers HotKeyModifier bits; false when
  // another client grabbed the key, the key has no key code here, or there is no X11.
  bool Register(platform::IMessageWindow& window, int id, uint32_t modifiers, uint32_t key);
  void Unregister(platform::IMessageWindow& window, int id);
  // Why there are no system-wide keys here; empty on X11.
  static std::string Unavailable();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  struct TGrab {
    platform::IMessageWindow* Window;
    int Id;
    xcb_keycode_t Code;
    uint16_t Modifiers;
  };
  static void Ungrab(const TGrab& grab);
  std::vector<TGrab> FGrabs;
};

}  // namespace widgetset::qt
