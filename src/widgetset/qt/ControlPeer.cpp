// The Qt peers' common part.
#include "widgetset/qt/ControlPeer.h"

#include <QMouseEvent>

#include "ui/Forms.h"
#include "widgetset/qt/FontRaster.h"

namespace widgetset::qt {

namespace {

// The property under which each peer's widget keeps a raw pointer to its control; ControlOf reads
// it and the peer's destructor clears it.
constexpr const char* ControlProperty = "brisko.control";

// Hands a widget's left presses and releases to its control, in the control's coordinates.
class TMouseReporter : public QObject {
public:
  TMouseReporter(QWidget* widget, TControl& control) : QObject(widget), FControl(control) {}

protected:
  // Every path returns false, so the widget still handles each mouse event itself; only left
  // presses and releases are reported, at the position within the watched widget.
  bool eventFilter(QObject*, QEvent* event) override {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (type == QEvent::MouseButtonPress)
      FControl.UserMouseDown(at.x(), at.y());
    else
      FControl.UserMouseUp(at.x(), at.y());
    return false;
  }

private:
  TControl& FControl;
};

}  // namespace

QColor ToQColor(TColor color) { return QColor::fromRgb(gfx::ToPixel(color)); }

// The size is passed explicitly, so embedded zero bytes are kept and no terminator is needed.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void SetTextColour(QWidget* widget, TColor color) {
  QPalette palette = widget->palette();
  const QColor colour = ToQColor(color);
  // Only the Active and Inactive groups are set, so the Disabled group keeps the style's grey; all
  // three text roles are set because different widgets draw their text from different ones.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
      palette.setColor(group, role, colour);
  widget->setPalette(palette);
}

void Dispose(QObject* object) {
  if (!object) return;
  if (Application && Application->DispatchDepth() > 0)
    object->deleteLater();
  else
    delete object;
}

TControl* ControlOf(const QWidget* widget) {
  // Walks up the parents, so a widget Qt creates inside a peer's widget still maps to the nearest
  // control.
  for (; widget; widget = widget->parentWidget()) {
    const QVariant control = widget->property(ControlProperty);
    if (control.isValid()) return static_cast<TControl*>(control.value<void*>());
  }
  return nullptr;
}

TControlPeer::TControlPeer(TControl& control, QWidget* widget, QPalette::ColorRole background)
    : FControl(control), FWidget(widget), FBackground(background) {
  widget->setProperty(ControlProperty, QVariant::fromValue(static_cast<void*>(&control)));
}

TControlPeer::~TControlPeer() {
  // Disconnecting first means no lambda capturing the control runs while the widget waits for
  // deleteLater, and clearing the property keeps ControlOf from returning the departing control.
  for (const auto& connection : FConnections) QObject::disconnect(connection);
  if (FWidget) {
    FWidget->setProperty(ControlProperty, QVariant());
    FWidget->hide();
    Dispose(FWidget);
  }
}

void TControlPeer::SetBounds(const TRect& bounds) {
  if (FWidget) FWidget->setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
}

void TControlPeer::SetVisible(bool visible) {
  if (FWidget) FWidget->setVisible(visible);
}

void TControlPeer::SetEnabled(bool enabled) {
  if (FWidget) FWidget->setEnabled(enabled);
}

void TControlPeer::SetFont(const gfx::TFontSpec& font) {
  if (!FWidget) return;
  FWidget->setFont(ToQFont(font));
  SetTextColour(FWidget, font.Color);
}

void TControlPeer::SetColor(TColor color) {
  // Peers made with NoRole ignore colours; clNone only turns off background filling, leaving the
  // palette as it was.
  if (!FWidget || FBackground == QPalette::NoRole) return;
  if (color == clNone) {
    FWidget->setAutoFillBackground(false);
    return;
  }
  QPalette palette = FWidget->palette();
  palette.setColor(FBackground, ToQColor(color));
  FWidget->setPalette(palette);
  // Buttons fill from their Button role by default; a check box must fill from the colour set here.
  if (FBackground == QPalette::Window) FWidget->setBackgroundRole(QPalette::Window);
  // Only Window-role widgets fill their own background; for Base and Button roles filling stays
  // off and the widget's style paints from the palette.
  FWidget->setAutoFillBackground(FBackground == QPalette::Window);
}

void TControlPeer::SetFocus() {
  if (FWidget) FWidget->setFocus(Qt::OtherFocusReason);
}

void TControlPeer::SetHint(const std::string& hint) {
  if (FWidget) FWidget->setToolTip(QString::fromStdString(hint));
}

void TControlPeer::ReportMouse() {
  // The reporter is parented to the widget, which deletes it; a second call would install a second
  // reporter and report each press twice.
  if (FWidget) FWidget->installEventFilter(new TMouseReporter(FWidget, FControl));
}

QWidget* ParentWidget(IControlPeer* parent) {
  auto* peer = dynamic_cast<TControlPeer*>(parent);
  // Null for a null parent or one not made by these Qt peers, in which case the new widget has no
  // parent.
  return peer ? peer->ClientWidget() : nullptr;
}

}  // namespace widgetset::qt
