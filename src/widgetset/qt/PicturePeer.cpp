// Graphic controls and images: the finished picture shown unscaled from the top-left corner; clicks
// are reported to the control, which decides.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/Controls.h"
#include "widgetset/qt/ControlPeer.h"

namespace widgetset::qt {

namespace {

// Paints from the control's own picture, which stays valid until the next SetPicture: the window
// keeps no second copy of it.
class TPictureWidget : public QWidget {
public:
  explicit TPictureWidget(QWidget* parent) : QWidget(parent) {}

  void SetPicture(const gfx::Bitmap& picture, bool now) {
    // Only the rows that differ from what was shown are painted again: none for a picture redrawn as
    // it was (an idle meter, a flat chart), a few for a chart whose line moved near its bottom.
    const bool replaced = &picture != FPicture || int(FRowPrints.size()) != picture.Height();
    FPicture = &picture;
    FRowPrints.resize(size_t(picture.Height()));
    int first = replaced ? 0 : picture.Height(), last = replaced ? picture.Height() - 1 : -1;
    for (int y = 0; y < picture.Height(); ++y) {
      const uint64_t print = RowPrint(picture.Row(y), picture.Width());
      if (print == FRowPrints[size_t(y)]) continue;
      FRowPrints[size_t(y)] = print;
      first = std::min(first, y);
      last = std::max(last, y);
    }
    if (first > last) return;
    // A picture that covers the widget is all there is to paint: nothing beneath it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, QSize(picture.Width(), picture.Height()) == size());
    const QRect rows = replaced ? rect() : QRect(0, first, picture.Width(), last - first + 1);
    if (now) repaint(rows);
    else update(rows);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (!FPicture || FPicture->Width() == 0 || FPicture->Height() == 0) return;
    const QRect area = event->rect() & QRect(0, 0, FPicture->Width(), FPicture->Height());
    if (area.isEmpty()) return;
    QImage image(area.size(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
      const gfx::TPixel* source = FPicture->Row(area.top() + y) + area.left();
      auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
      // Format_RGB32 wants the unused top byte set.
      for (int x = 0; x < area.width(); ++x) target[x] = 0xFF000000u | source[x];
    }
    QPainter painter(this);
    painter.drawImage(area.topLeft(), image);
  }

private:
  // A Fletcher sum of a row: a changed pixel, or pixels that swapped places, change it.
  static uint64_t RowPrint(const gfx::TPixel* row, int width) {
    uint64_t sum = 0, weighted = 0;
    for (int x = 0; x < width; ++x) {
      sum += row[x];
      weighted += sum;
    }
    return sum ^ (weighted << 29 | weighted >> 35);
  }

  const gfx::Bitmap* FPicture = nullptr;
  std::vector<uint64_t> FRowPrints;
};

class TPicturePeer : public TControlPeer, public IPicturePeer {
public:
  TPicturePeer(TGraphicControl& control, QWidget* parent)
      : TControlPeer(control, new TPictureWidget(parent), QPalette::NoRole) {
    ReportMouse();
  }
  // The picture already holds the control's colours and text.
  void SetFont(const gfx::TFontSpec&) override {}
  void SetColor(TColor) override {}
  void SetPicture(const gfx::Bitmap& picture, bool now) override {
    if (auto* widget = As<TPictureWidget>()) widget->SetPicture(picture, now);
  }
};

}  // namespace

std::unique_ptr<IPeer> MakePicturePeer(TComponent& control, IControlPeer* parent) {
  return std::make_unique<TPicturePeer>(static_cast<TGraphicControl&>(control), ParentWidget(parent));
}

}  // namespace widgetset::qt
