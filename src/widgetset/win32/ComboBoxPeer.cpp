// Drop-down lists: CBN_SELCHANGE is the user's choice (CB_SETCURSEL from the program sends none).
#include <algorithm>

#include "platform/win32/Utf16.h"
#include "ui/StdCtrls.h"
#include "widgetset/win32/ControlPeer.h"

namespace widgetset::win32 {

namespace {

using platform::win32::Wide;

class TComboBoxPeer : public TControlPeer, public IComboBoxPeer {
public:
  TComboBoxPeer(IPeerHost& widgets, TComboBox& control, HWND parent) : TControlPeer(widgets, control), FComboBox(control) {
    Create(0, L"COMBOBOX", WS_CHILD | WS_CLIPSIBLINGS | WS_VSCROLL | CBS_DROPDOWNLIST, parent);
  }

  // Worked example with a 21-pixel box: 3 items give 21 + 3*21 + 2 = 86; no items are clamped to
  // 1, giving 21 + 21 + 2 = 44; 20 items are clamped to 8, giving 21 + 168 + 2 = 191.
  void SetBounds(const TRect& r) override {
    // A drop-down list's window height includes the list it drops; the closed box keeps the font's height.
    const int items = static_cast<int>(std::clamp<size_t>(FItemCount, 1, 8));
    const int height = std::max(r.Height(), 0);
    SetWindowPos(FHandle, nullptr, r.Left, r.Top, std::max(r.Width(), 0), height + items * height + 2,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The dropped list's height depends on the item count, so the count is stored before SetBounds
  // is applied again with the control's current bounds.
  void SetItems(const std::vector<std::string>& items) override {
    SendMessageW(FHandle, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) SendMessageW(FHandle, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
    FItemCount = items.size();
    SetBounds(FControl.BoundsRect());
  }

  // An index of -1 wraps to the largest WPARAM, which CB_SETCURSEL treats as clearing the
  // selection.
  void SetItemIndex(int index) override { SendMessageW(FHandle, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

  void Notified(WORD code) override {
    // When nothing is selected, CB_GETCURSEL answers CB_ERR, so the control receives -1.
    if (code == CBN_SELCHANGE) FComboBox.UserSelected(static_cast<int>(SendMessageW(FHandle, CB_GETCURSEL, 0, 0)));
  }

  HBRUSH ControlColor(HDC) override { return nullptr; }

private:
  TComboBox& FComboBox;
  // Used only to size the dropped list; it stays 0 until SetItems runs.
  size_t FItemCount = 0;
};

}  // namespace

std::unique_ptr<IPeer> MakeComboBoxPeer(IPeerHost& widgets, TComponent& control, IControlPeer* parent) {
  return std::make_unique<TComboBoxPeer>(widgets, static_cast<TComboBox&>(control), ParentHandle(parent));
}

}  // namespace widgetset::win32
