// Panel, image and timer behaviour.
#include "ui/ExtCtrls.h"

#include "ui/Forms.h"

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

void TPanel::SetBorderStyle(TBorderStyle value) {
  FBorderStyle = value;
  // Without a peer the style is only stored, and ReplayProperties pushes it when a peer is made.
  if (auto* peer = PeerAs<IPanelPeer>()) peer->SetBorder(value == TBorderStyle::Single);
}

std::unique_ptr<IControlPeer> TPanel::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IPanelPeer>(*this, parent);
}

void TPanel::ReplayProperties() {
  TWinControl::ReplayProperties();
  PeerAs<IPanelPeer>()->SetBorder(FBorderStyle == TBorderStyle::Single);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

void TImage::SetPicture(const gfx::Bitmap& picture) {
  FPicture = picture;
  Repaint();
}

// Only a picture of exactly the control's size is shown as it is. A 100x50 picture on a 100x60
// control is drawn onto the surface instead.
bool TImage::Covers() const { return FPicture.Width() == Width() && FPicture.Height() == Height(); }

void TImage::Paint() {
  // A picture of the control's size is shown as it is; another is placed on the control's colour.
  if (Covers()) return;
  gfx::Canvas& target = TGraphicControl::Canvas();
  // The background is filled with the colour in effect, then the picture is drawn over it at the
  // top-left corner.
  target.Brush = {Color(), gfx::TBrushStyle::Solid};
  target.FillRect(ClientRect());
  target.Draw(0, 0, FPicture);
}

const gfx::Bitmap& TImage::Shown() const { return Covers() ? FPicture : Surface(); }

void TImage::BoundsChanged() {
  // The picture takes the control's size, as a drawing surface does before anything is drawn.
  if (FPicture.Width() != Width() || FPicture.Height() != Height()) FPicture.SetSize(Width(), Height());
  TGraphicControl::BoundsChanged();
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // While loading, no timer is started or stopped.
  if (Loading()) return;
  // A running timer is stopped first, so a changed interval restarts the count.
  if (FWindow) FWindow->KillTimer(1);
  if (!FEnabled || FInterval == 0) return;
  // The message window is made once, on first start, and kept for later changes.
  if (!FWindow)
    FWindow = Application->WidgetSet().CreateMessageWindow([this](uint32_t msg, uintptr_t, intptr_t) {
      if (msg == WmTimer)
        Application->Dispatch([this] {
          if (OnTimer) OnTimer(this);
        });
    });
  FWindow->SetTimer(1, FInterval);
}
