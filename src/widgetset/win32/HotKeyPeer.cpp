// Hotkey fields as comctl32 hotkey controls. The control's modifier flags (HOTKEYF_*) have Alt and
// Shift the other way round from RegisterHotKey's (MOD_*), which the field's value uses.
#include "platform/WindowsNumbers.h"
#include "ui/ComCtrls.h"
#include "widgetset/win32/ControlPeer.h"

namespace widgetset::win32 {

namespace {

// Swaps the Alt and Shift bits, keeping Ctrl: the same step both ways.
uint32_t SwapAltShift(uint32_t flags) {
  return (flags & HotKeyModifier::Ctrl) | (flags & HotKeyModifier::Alt ? HotKeyModifier::Shift : 0) |
         (flags & HotKeyModifier::Shift ? HotKeyModifier::Alt : 0);
}

class THotKeyPeer : public TControlPeer, public IHotKeyPeer {
public:
  THotKeyPeer(IPeerHost& widgets, THotKey& control, HWND parent) : TControlPeer(widgets, control), FHotKey(control) {
    Create(WS_EX_CLIENTEDGE, HOTKEY_CLASSW, WS_CHILD | WS_CLIPSIBLINGS, parent);
  }

  void SetHotKey(uint32_t hotkey) override {
    const uint32_t flags = SwapAltShift(hotkey >> 16);
    SendMessageW(FHandle, HKM_SETHOTKEY, MAKEWORD(hotkey & 0xFF, flags), 0);
  }

  void Notified(WORD code) override {
    if (code != EN_CHANGE) return;
    const auto value = static_cast<WORD>(SendMessageW(FHandle, HKM_GETHOTKEY, 0, 0));
    const uint32_t key = LOBYTE(value);
    FHotKey.UserChanged(key ? SwapAltShift(HIBYTE(value) & 7) << 16 | key : 0);
  }

  HBRUSH ControlColor(HDC) override { return nullptr; }

private:
  THotKey& FHotKey;
};

}  // namespace

std::unique_ptr<IPeer> MakeHotKeyPeer(IPeerHost& widgets, TComponent& control, IControlPeer* parent) {
  return std::make_unique<THotKeyPeer>(widgets, static_cast<THotKey&>(control), ParentHandle(parent));
}

}  // namespace widgetset::win32
