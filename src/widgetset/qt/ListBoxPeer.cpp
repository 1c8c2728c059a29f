// List boxes as QListWidgets whose rows all have the control's item height.
#include <QListWidget>
#include <QSignalBlocker>

#include "ui/StdCtrls.h"
#include "widgetset/qt/ControlPeer.h"

namespace widgetset::qt {

namespace {

// A list box over a QListWidget; each row's size hint carries FItemHeight, and uniform item sizes
// let the view use one row's height for all.
class TListBoxPeer : public TControlPeer, public IListBoxPeer {
public:
  TListBoxPeer(TListBox& control, QWidget* parent) : TControlPeer(control, new QListWidget(parent), QPalette::Base) {
    auto* list = As<QListWidget>();
    list->setUniformItemSizes(true);
    list->setSpacing(0);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // currentRowChanged also fires on changes the program makes, which is why each method below
    // that alters the list holds a signal blocker; a user selection reports the row, or -1 when
    // none is current.
    QObject::connect(list, &QListWidget::currentRowChanged, [&control](int row) { control.UserSelected(row); });
  }

  void AddItem(const std::string& item) override {
    auto* list = As<QListWidget>();
    if (!list) return;
    const QSignalBlocker blocker(list);
    auto* row = new QListWidgetItem(FromUtf8(item), list);
    // Rows added before SetItemHeight get the default of 13 and are resized when it is called.
    row->setSizeHint(QSize(0, FItemHeight));
  }
  void DeleteItem(int index) override {
    auto* list = As<QListWidget>();
    if (!list) return;
    const QSignalBlocker blocker(list);
    // takeItem hands ownership back, so the item is deleted here; an out-of-range index yields
    // null, and deleting null does nothing.
    delete list->takeItem(index);
  }
  void Clear() override {
    auto* list = As<QListWidget>();
    if (!list) return;
    const QSignalBlocker blocker(list);
    list->clear();
  }
  void SetItemIndex(int index) override {
    auto* list = As<QListWidget>();
    if (!list) return;
    const QSignalBlocker blocker(list);
    list->setCurrentRow(index);
  }
  void SetItemHeight(int height) override {
    FItemHeight = height;
    auto* list = As<QListWidget>();
    if (!list) return;
    for (int k = 0; k < list->count(); ++k) list->item(k)->setSizeHint(QSize(0, height));
  }
  void SetBorder(bool border) override {
    if (auto* list = As<QListWidget>()) list->setFrameShape(border ? QFrame::StyledPanel : QFrame::NoFrame);
  }

private:
  int FItemHeight = 13;
};

}  // namespace

std::unique_ptr<IPeer> MakeListBoxPeer(TComponent& control, IControlPeer* parent) {
  return std::make_unique<TListBoxPeer>(static_cast<TListBox&>(control), ParentWidget(parent));
}

}  // namespace widgetset::qt
