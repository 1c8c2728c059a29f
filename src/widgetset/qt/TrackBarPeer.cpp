// Sliders: horizontal, ticks below; the program's moves are not echoed back as the user's.
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>

#include "ui/ComCtrls.h"
#include "widgetset/qt/ControlPeer.h"

namespace widgetset::qt {

namespace {

class TTrackBarPeer : public TControlPeer, public ITrackBarPeer {
public:
  TTrackBarPeer(TTrackBar& control, QWidget* parent)
      : TControlPeer(control, new QSlider(Qt::Horizontal, parent), QPalette::Window) {
    auto* slider = As<QSlider>();
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setSingleStep(1);
    // valueChanged fires for program changes as well as user drags. SetRange and SetPosition block
    // the slider's signals, so only the user's moves reach UserMovedTo.
    Connect(slider, &QSlider::valueChanged, [&control](int value) { control.UserMovedTo(value); });
  }

  void SetRange(int min, int max) override {
    auto* slider = As<QSlider>();
    if (!slider) return;
    const QSignalBlocker blocker(slider);
    // setRange can clamp the current value, and the blocker keeps that clamp from being reported.
    // For a range of 0 to 100 the page step is 20; for 0 to 4, (4-0)/5 is 0, so the step becomes
    // 1.
    slider->setRange(min, max);
    // A classic slider pages by a fifth of its range.
    slider->setPageStep(std::max(1, (max - min) / 5));
  }

  void SetPosition(int position) override {
    auto* slider = As<QSlider>();
    if (!slider) return;
    const QSignalBlocker blocker(slider);
    slider->setValue(position);
  }

  void SetFrequency(int frequency) override {
    // A negative frequency is treated as 0.
    if (auto* slider = As<QSlider>()) slider->setTickInterval(std::max(frequency, 0));
  }
};

}  // namespace

// The component is taken to be a TTrackBar, with no check of its kind.
std::unique_ptr<IPeer> MakeTrackBarPeer(TComponent& control, IControlPeer* parent) {
  return std::make_unique<TTrackBarPeer>(static_cast<TTrackBar&>(control), ParentWidget(parent));
}

}  // namespace widgetset::qt
