// Check boxes: the user's toggles go to the control; the program's are not echoed back.
#include <QCheckBox>
#include <QSignalBlocker>

#include "ui/StdCtrls.h"
#include "widgetset/qt/ControlPeer.h"

namespace widgetset::qt {

namespace {

// A check box whose toggled signal hands each user change to UserToggled; SetChecked below blocks
// that signal, so a value pushed by the program is not reported back as input.
class TCheckBoxPeer : public TControlPeer, public ICheckBoxPeer {
public:
  TCheckBoxPeer(TCheckBox& control, QWidget* parent) : TControlPeer(control, new QCheckBox(parent), QPalette::Window) {
    Connect(As<QCheckBox>(), &QCheckBox::toggled, [&control](bool checked) { control.UserToggled(checked); });
  }

  void SetText(const std::string& text) override {
    if (auto* box = As<QCheckBox>()) box->setText(FromUtf8(text));
  }

  void SetChecked(bool checked) override {
    auto* box = As<QCheckBox>();
    if (!box) return;
    // The blocker lasts to the end of the function and swallows the toggled signal setChecked
    // emits; without it the control would hear its own value as a user toggle.
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
  }
};

}  // namespace

std::unique_ptr<IPeer> MakeCheckBoxPeer(TComponent& control, IControlPeer* parent) {
  return std::make_unique<TCheckBoxPeer>(static_cast<TCheckBox&>(control), ParentWidget(parent));
}

}  // namespace widgetset::qt
