// Drop-down lists: only the user's choice (activated) is reported, never the program's.
#include <QComboBox>
#include <QSignalBlocker>

#include "ui/StdCtrls.h"
#include "widgetset/qt/ControlPeer.h"

namespace widgetset::qt {

namespace {

// A drop-down over a non-editable QComboBox; activated fires only when the user picks an entry, so
// UserSelected never hears the index changes made by the two setters below.
class TComboBoxPeer : public TControlPeer, public IComboBoxPeer {
public:
  TComboBoxPeer(TComboBox& control, QWidget* parent) : TControlPeer(control, new QComboBox(parent), QPalette::Base) {
    auto* combo = As<QComboBox>();
    combo->setEditable(false);
    Connect(combo, &QComboBox::activated, [&control](int index) { control.UserSelected(index); });
  }

  void SetItems(const std::vector<std::string>& items) override {
    auto* combo = As<QComboBox>();
    if (!combo) return;
    // clear() and addItem() move the current index; the blocker keeps those signals from going
    // anywhere while the list is rebuilt, and the index left afterwards is Qt's own until
    // SetItemIndex sets it.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& item : items) combo->addItem(FromUtf8(item));
  }

  void SetItemIndex(int index) override {
    auto* combo = As<QComboBox>();
    if (!combo) return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
  }
};

}  // namespace

std::unique_ptr<IPeer> MakeComboBoxPeer(TComponent& control, IControlPeer* parent) {
  return std::make_unique<TComboBoxPeer>(static_cast<TComboBox&>(control), ParentWidget(parent));
}

}  // namespace widgetset::qt
