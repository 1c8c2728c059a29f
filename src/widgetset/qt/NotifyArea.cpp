// Notification icons and pop-up menus on Qt (see NotifyArea.h).
#include "widgetset/qt/NotifyArea.h"

#include <QImage>
#include <QMenu>
#include <QPixmap>

#include "widgetset/qt/ControlPeer.h"
#include "platform/WindowsNumbers.h"

namespace widgetset::qt {

namespace {

// How long a balloon stays, as Windows shows one at most.
constexpr int BalloonMs = 10000;

// Returns an empty icon for a null or empty image. Otherwise each pixel becomes ARGB32: a
// transparent pixel is 0, fully see-through, and any other pixel gets alpha 0xFF over its colour.
QIcon IconOf(const gfx::TIconImage* image) {
  if (!image || image->Empty()) return {};
  QImage picture(image->Color.Width(), image->Color.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] = image->Transparent(x, y) ? 0u : 0xFF000000u | image->Color.Pixel(x, y);
  }
  return QIcon(QPixmap::fromImage(picture));
}

// The callback messages a Windows desktop would have sent for the activation.
std::vector<uint32_t> MessagesFor(QSystemTrayIcon::ActivationReason reason) {
  using namespace TrayMessage;
  switch (reason) {
    case QSystemTrayIcon::Trigger: return {LButtonDown, LButtonUp};
    case QSystemTrayIcon::DoubleClick: return {LButtonDblClk, LButtonUp};
    case QSystemTrayIcon::Context: return {RButtonDown, RButtonUp};
    case QSystemTrayIcon::MiddleClick: return {MButtonDown, MButtonUp};
    default: return {};
  }
}

}  // namespace

// Icons are keyed by data.Id. Add fails on an Id already present, Modify and Delete fail on an
// unknown one, and an op outside the three returns false.
bool TNotifyArea::Call(TNotifyIconOp op, const TNotifyIconData& data) {
  const auto found = FIcons.find(data.Id);
  switch (op) {
    case TNotifyIconOp::Add: {
      if (found != FIcons.end()) return false;
      auto icon = std::make_unique<QSystemTrayIcon>();
      // The window pointer, message and id are copied into the handler. Each activation calls
      // window->SendMessage at once, with the id as wParam and each mapped code as lParam, down
      // then up. A reason with no mapping sends nothing.
      QObject::connect(icon.get(), &QSystemTrayIcon::activated,
                       [window = data.Window, message = data.CallbackMessage, id = data.Id](QSystemTrayIcon::ActivationReason reason) {
                         for (uint32_t code : MessagesFor(reason)) window->SendMessage(message, id, code);
                       });
      // Icon and tip are set before show(), so the icon first appears already filled in.
      Apply(*icon, data);
      icon->show();
      FIcons[data.Id] = std::move(icon);
      return true;
    }
    case TNotifyIconOp::Modify:
      if (found == FIcons.end()) return false;
      Apply(*found->second, data);
      return true;
    case TNotifyIconOp::Delete:
      if (found == FIcons.end()) return false;
      // Later: the icon may be the one whose activation is being answered.
      found->second.release()->deleteLater();
      // The unique_ptr was released above, so erasing the entry does not delete the icon a second
      // time.
      FIcons.erase(found);
      return true;
  }
  return false;
}

// Every call replaces the icon and tooltip. A balloon is shown only when Balloon is non-empty, so
// a Modify with no balloon text pops nothing up.
void TNotifyArea::Apply(QSystemTrayIcon& icon, const TNotifyIconData& data) {
  icon.setIcon(IconOf(data.Icon));
  icon.setToolTip(FromUtf8(data.Tip));
  // Qt sends it to the desktop's notification service where there is one, else shows a balloon.
  if (!data.Balloon.empty())
    icon.showMessage(FromUtf8(data.BalloonTitle), FromUtf8(data.Balloon), QSystemTrayIcon::Information, BalloonMs);
}

// Returns the index in entries of the chosen item, or -1 when the menu is dismissed. Separators
// are kept in actions too, so indices line up with entries: for [A, separator, B], choosing B
// gives 2.
int PopupMenu(const std::vector<TMenuEntry>& entries, TPoint at) {
  QMenu menu;
  std::vector<QAction*> actions;
  for (const TMenuEntry& entry : entries) {
    QAction* action = entry.Separator ? menu.addSeparator() : menu.addAction(FromUtf8(entry.Caption));
    // Only checked entries are made checkable, so an unchecked entry shows no check box at all.
    action->setCheckable(entry.Checked);
    action->setChecked(entry.Checked);
    action->setEnabled(entry.Enabled);
    if (entry.Default) menu.setDefaultAction(action);
    actions.push_back(action);
  }
  menu.activateWindow();
  QAction* chosen = menu.exec(QPoint(at.X, at.Y));
  const auto index = std::find(actions.begin(), actions.end(), chosen);
  // A null chosen, meaning the menu was dismissed, gives -1.
  return chosen && index != actions.end() ? static_cast<int>(index - actions.begin()) : -1;
}

}  // namespace widgetset::qt
