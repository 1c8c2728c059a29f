// Edits as EDIT controls; read-only and the sunken border follow the control at any time.
#include "platform/win32/Utf16.h"
#include "ui/StdCtrls.h"
#include "widgetset/win32/ControlPeer.h"

namespace widgetset::win32 {

namespace {

class TEditPeer : public TControlPeer, public IEditPeer {
public:
  TEditPeer(IPeerHost& widgets, TEdit& control, HWND parent) : TControlPeer(widgets, control), FEdit(control) {
    Create(0, L"EDIT", WS_CHILD | WS_CLIPSIBLINGS | ES_LEFT | ES_AUTOHSCROLL, parent);
  }

  // The program's own texts change the control too; only the user's edits go back.
  void SetText(const std::string& text) override {
    FSetting = true;
    TControlPeer::SetText(text);
    FSetting = false;
  }

  void Notified(WORD code) override {
    if (code != EN_CHANGE || FSetting) return;
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(FHandle)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(FHandle, text.data(), static_cast<int>(text.size()))));
    FEdit.UserEdited(platform::win32::ToUtf8(text));
  }

  void SetReadOnly(bool readOnly) override { SendMessageW(FHandle, EM_SETREADONLY, readOnly, 0); }

  void SetBorder(bool border) override { SetStyleBit(GWL_EXSTYLE, WS_EX_CLIENTEDGE, border); }

private:
  TEdit& FEdit;
  bool FSetting = false;
};

}  // namespace

std::unique_ptr<IPeer> MakeEditPeer(IPeerHost& widgets, TComponent& control, IControlPeer* parent) {
  return std::make_unique<TEditPeer>(widgets, static_cast<TEdit&>(control), ParentHandle(parent));
}

}  // namespace widgetset::win32
