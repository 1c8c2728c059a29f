// Property storage and the push to the peer.
#include "ui/Controls.h"

#include <algorithm>


TControl::TControl(TComponent* owner) : TComponent(owner) {}

// The control leaves its parent before its peer goes, so the parent's focus host forgets it and it
// is taken out of both child lists while it is still whole.
TControl::~TControl() {
  if (FParent) FParent->RemoveControl(this);
  FPeer.reset();
}

IControlHost* ControlHost = nullptr;

IFocusHost* TControl::FocusHost() const { return FParent ? FParent->FocusHost() : nullptr; }

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (FParent) FParent->RemoveControl(this);
  // Native peers are made under the parent's peer, so this control's peer and those of its
  // children go. InsertControl makes new ones only when the new parent already has a peer.
  DestroyPeer();
  if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  // Negative sizes become zero. For example, SetBounds(10, 5, -3, 20) stores {10, 5, 10, 25}, a
  // width of 0.
  const TRect bounds{left, top, left + std::max(width, 0), top + std::max(height, 0)};
  // Unchanged bounds return early, so the peer is not updated and neither AlignControls nor
  // Repaint runs.
  if (bounds == FBounds) return;
  FBounds = bounds;
  if (FPeer) FPeer->SetBounds(FBounds);
  BoundsChanged();
}

void TControl::SetAlign(TAlign align) {
  FAlign = align;
  // The parent realigns even when the value is unchanged.
  if (FParent) FParent->AlignControls();
}

void TControl::SetVisible(bool visible) {
  if (visible == FVisible) return;
  FVisible = visible;
  if (FPeer) FPeer->SetVisible(visible);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  EnabledChanged();
}

bool TControl::EffectivelyEnabled() const {
  // The walk goes up only while each parent passes its enabled state on. A window returns false
  // from PassesEnabledOn, which ends the walk there. So a button in a disabled group box is not
  // effectively enabled, while a button directly on a disabled window still is.
  return FEnabled && (!FParent || !FParent->PassesEnabledOn() || FParent->EffectivelyEnabled());
}

void TControl::EnabledChanged() {
  // The effective state is pushed, not FEnabled, so a parent that passes its state on greys this
  // control too.
  if (FPeer) FPeer->SetEnabled(EffectivelyEnabled());
}

void TControl::SetCaption(const std::string& caption) {
  if (caption == FCaption) return;
  FCaption = caption;
  if (FPeer) FPeer->SetText(caption);
  CaptionChanged();
}

const gfx::TFontSpec& TControl::Font() const {
  // With ParentFont set but no parent yet, the control's own FFont is used.
  return FParentFont && FParent ? FParent->Font() : FFont;
}

void TControl::SetFont(const gfx::TFontSpec& font) {
  FFont = font;
  // An explicit font ends inheritance from the parent.
  FParentFont = false;
  FontChanged();
}

void TControl::SetHint(const std::string& hint) {
  FHint = hint;
  if (FPeer) FPeer->SetHint(hint);
}

void TControl::SetParentFont(bool value) {
  FParentFont = value;
  FontChanged();
}

TColor TControl::Color() const { return FParentColor && FParent ? FParent->Color() : FColor; }

void TControl::SetColor(TColor color) {
  FColor = color;
  FParentColor = false;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  FParentColor = value;
  ColorChanged();
}

void TControl::FontChanged() {
  // Font() already resolves inheritance, so the peer receives the font in effect.
  if (FPeer) FPeer->SetFont(Font());
}

void TControl::ColorChanged() {
  if (FPeer) FPeer->SetColor(Color());
}

void TControl::UserClicked() {
  // The click runs through the host's dispatch point, so an exception from an OnClick handler is
  // handled there.
  ControlHost->Dispatch([this] { Click(); });
}

void TControl::UserMouseDown(int, int) { FMouseDown = true; }

void TControl::UserMouseUp(int x, int y) {
  // A release counts as a click only after a press, inside 0 to Width-1 and 0 to Height-1. With a
  // width of 80, a release at x=80 is outside.
  const bool click = FMouseDown && x >= 0 && y >= 0 && x < Width() && y < Height();
  // The press state is cleared whether or not the release counts as a click.
  FMouseDown = false;
  if (click && Enabled()) UserClicked();
}

void TControl::UserFocused() {
  if (IFocusHost* form = FocusHost()) form->FocusChanged(this);
}

int TControl::TabOrder() const {
  if (!FParent) return -1;
  const auto& list = FParent->FTabList;
  // The result is the 0-based position in the parent's tab list, or -1 without a parent.
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TControl::SetTabOrder(int order) {
  if (!FParent) return;
  auto& list = FParent->FTabList;
  list.erase(std::find(list.begin(), list.end(), this));
  // The control is erased before clamping, so the range runs from 0 to the number of its siblings.
  // Among 3 controls including itself, 99 clamps to 2, the last place.
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
}

bool TControl::CanFocus() const {
  if (!FTabStop) return false;
  // Each control's own Visible and Enabled flags are checked, from this one through every
  // ancestor.
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

void TControl::SetFocus() {
  if (IFocusHost* form = FocusHost()) form->SetActiveControl(this);
}

bool TControl::Focused() const {
  const IFocusHost* form = FocusHost();
  return form && form->ActiveControl() == this;
}

void TControl::CreatePeer(TCustomWidgetSet& widgets, IControlPeer* parent) { AttachPeer(MakePeer(widgets, parent)); }

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::ReplayProperties() {
  // A new peer holds none of the control's state, so every property is pushed. An empty hint is
  // not sent.
  FPeer->SetFont(Font());
  FPeer->SetColor(Color());
  FPeer->SetText(FCaption);
  if (!FHint.empty()) FPeer->SetHint(FHint);
  FPeer->SetBounds(FBounds);
  FPeer->SetEnabled(EffectivelyEnabled());
  FPeer->SetVisible(FVisible);
}

void TControl::Loaded() {
  // Once loaded, an aligned control has its parent place it.
  if (FParent && FAlign != TAlign::None) FParent->AlignControls();
}

void TControl::AttachPeer(std::unique_ptr<IControlPeer> peer) {
  FPeer = std::move(peer);
  // A null peer is accepted, and the control simply keeps its properties.
  if (FPeer) ReplayProperties();
}

void TControl::DestroyPeer() {
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* child : self->Controls()) child->DestroyPeer();
  FPeer.reset();
}

TWinControl::~TWinControl() {
  // Children outlive this part of the object only as orphans; they must not call back.
  for (TControl* child : FControls) child->FParent = nullptr;
}

void TWinControl::EnabledChanged() {
  TControl::EnabledChanged();
  // Children refresh their peers only when this container passes its enabled state on. Otherwise
  // their effective state does not depend on it.
  if (PassesEnabledOn())
    for (TControl* child : FControls) child->EnabledChanged();
}

void TWinControl::InsertControl(TControl* control) {
  FControls.push_back(control);
  FTabList.push_back(control);
  control->FParent = this;
  // A child added to a container that has a peer gets its own peer at once, under the container's.
  // Otherwise it gets one later through CreateChildPeers.
  if (FPeer && ControlHost) control->CreatePeer(ControlHost->WidgetSet(), FPeer.get());
  if (control->Align() != TAlign::None) AlignControls();
}

void TWinControl::RemoveControl(TControl* control) {
  // The focus host forgets the control before the control is unlinked, while FocusHost can still
  // be reached through this container.
  if (IFocusHost* form = FocusHost()) form->ControlRemoved(control);
  std::erase(FControls, control);
  std::erase(FTabList, control);
  control->FParent = nullptr;
}

void TWinControl::CollectTabStops(std::vector<TControl*>& stops) const {
  for (TControl* c : FTabList) {
    if (c->CanFocus()) stops.push_back(c);
    // Each child is listed before its own children, and containers are searched even when they
    // cannot take the focus themselves.
    if (auto* container = dynamic_cast<const TWinControl*>(c)) container->CollectTabStops(stops);
  }
}

void TWinControl::AlignControls() {
  // Only Bottom alignment is placed. Such a child keeps its height and spans the client width.
  // With a 400x300 client area and a height of 20, it gets (0, 280, 400, 20).
  for (TControl* c : FControls)
    if (c->Align() == TAlign::Bottom)
      c->SetBounds(0, ClientHeight() - c->Height(), ClientWidth(), c->Height());
}

void TWinControl::CreatePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  // The container's peer is made first, so the children are created under it.
  TControl::CreatePeer(widgets, parent);
  CreateChildPeers(widgets);
}

void TWinControl::CreateChildPeers(TCustomWidgetSet& widgets) {
  if (!FPeer) return;
  for (TControl* child : FControls) child->CreatePeer(widgets, FPeer.get());
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* c : FControls)
    if (c->ParentFont()) c->SetParentFont(true);
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  for (TControl* c : FControls)
    if (c->ParentColor()) c->SetParentColor(true);
}

// Resizing a container re-places its aligned children.
void TWinControl::BoundsChanged() { AlignControls(); }

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

void TGraphicControl::Repaint() {
  // Nothing is painted while loading. Loaded repaints once loading ends.
  if (Loading()) return;
  // Only a control that paints into its surface keeps one, of its own size.
  if (&Shown() != &FSurface) FSurface = gfx::Bitmap();
  else if (FSurface.Width() != Width() || FSurface.Height() != Height()) FSurface.SetSize(Width(), Height());
  Paint();
  // Shown() is asked after Paint. Without a picture peer, the painting stays in the surface.
  if (auto* peer = PeerAs<IPicturePeer>()) peer->SetPicture(Shown(), ShownAtOnce());
}

std::unique_ptr<IControlPeer> TGraphicControl::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IPicturePeer>(*this, parent);
}

void TGraphicControl::ReplayProperties() {
  TControl::ReplayProperties();
  // The peer is an IPicturePeer made by MakePeer. The picture appears with the window's next paint
  // rather than at once.
  PeerAs<IPicturePeer>()->SetPicture(Shown(), false);
}

// Every size change repaints, and Repaint resizes the surface to match.
void TGraphicControl::BoundsChanged() { Repaint(); }

void TGraphicControl::Loaded() {
  TControl::Loaded();
  Repaint();
}
