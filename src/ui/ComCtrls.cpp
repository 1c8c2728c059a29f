// Status bar panels, the slider's range and position rules, and the page control's pages.
#include "ui/ComCtrls.h"

#include <algorithm>

#include "ui/Forms.h"

// Defaults to 19 pixels high and aligned to the bottom edge.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 0, 19);
  SetAlign(TAlign::Bottom);
}

void TStatusBar::SetPanels(const std::vector<TStatusPanelSpec>& panels) {
  FPanels = panels;
  if (auto* peer = PeerAs<IStatusBarPeer>()) peer->SetPanels(FPanels);
}

// An out-of-range index is ignored; otherwise the whole panel list is sent again.
void TStatusBar::SetPanelText(size_t index, const std::string& text) {
  if (index >= FPanels.size()) return;
  FPanels[index].Text = text;
  if (auto* peer = PeerAs<IStatusBarPeer>()) peer->SetPanels(FPanels);
}

std::unique_ptr<IControlPeer> TStatusBar::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IStatusBarPeer>(*this, parent);
}

void TStatusBar::ReplayProperties() {
  TWinControl::ReplayProperties();
  PeerAs<IStatusBarPeer>()->SetPanels(FPanels);
}

TTrackBar::TTrackBar(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetTabStop(true);
}

// Raising the minimum above the maximum drags the maximum along. With 0..10 and position 5,
// SetMin(12) gives 12..12, position 12, and OnChange fires.
void TTrackBar::SetMin(int value) {
  FMin = value;
  if (FMax < FMin) FMax = FMin;
  if (auto* peer = PeerAs<ITrackBarPeer>()) peer->SetRange(FMin, FMax);
  ApplyPosition(FPosition);
}

void TTrackBar::SetMax(int value) {
  FMax = value;
  if (FMin > FMax) FMin = FMax;
  if (auto* peer = PeerAs<ITrackBarPeer>()) peer->SetRange(FMin, FMax);
  ApplyPosition(FPosition);
}

void TTrackBar::SetPosition(int value) { ApplyPosition(value); }

// The value is clamped into range; an unchanged result sends nothing to the peer and raises no
// OnChange.
void TTrackBar::ApplyPosition(int value) {
  value = std::clamp(value, FMin, FMax);
  if (value == FPosition) return;
  FPosition = value;
  if (auto* peer = PeerAs<ITrackBarPeer>()) peer->SetPosition(value);
  if (OnChange) OnChange(this);
}

void TTrackBar::SetFrequency(int value) {
  FFrequency = value;
  if (auto* peer = PeerAs<ITrackBarPeer>()) peer->SetFrequency(value);
}

// Deferred through the dispatch point and clamped like a program change.
void TTrackBar::UserMovedTo(int position) {
  Application->Dispatch([this, position] { ApplyPosition(position); });
}

THotKey::THotKey(TComponent* owner) : TControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
}

// Program changes update the peer but raise no OnChange; only UserChanged does, even when the
// value is the same.
void THotKey::SetHotKey(uint32_t value) {
  if (value == FHotKey) return;
  FHotKey = value;
  if (auto* peer = PeerAs<IHotKeyPeer>()) peer->SetHotKey(value);
}

void THotKey::UserChanged(uint32_t hotkey) {
  ControlHost->Dispatch([this, hotkey] {
    FHotKey = hotkey;
    if (OnChange) OnChange(this);
  });
}

std::unique_ptr<IControlPeer> THotKey::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IHotKeyPeer>(*this, parent);
}

void THotKey::ReplayProperties() {
  TControl::ReplayProperties();
  PeerAs<IHotKeyPeer>()->SetHotKey(FHotKey);
}

std::unique_ptr<IControlPeer> TTrackBar::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<ITrackBarPeer>(*this, parent);
}

void TTrackBar::ReplayProperties() {
  TControl::ReplayProperties();
  auto* peer = PeerAs<ITrackBarPeer>();
  peer->SetRange(FMin, FMax);
  peer->SetPosition(FPosition);
  peer->SetFrequency(FFrequency);
}

namespace {
constexpr int TabHeight = 20;  // the tabs' row above the pages, as a classic tab control draws it
}

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {}

TPageControl* TTabSheet::PageControl() const { return dynamic_cast<TPageControl*>(Parent()); }

// PageAdded comes after SetParent, because SetActivePage ignores a page whose parent is not this
// control.
void TTabSheet::SetPageControl(TPageControl* pageControl) {
  SetParent(pageControl);
  if (pageControl) pageControl->PageAdded(this);
}

// Counts only tab sheets. Returns -1 when the sheet has no page control.
int TTabSheet::PageIndex() const {
  const TPageControl* control = PageControl();
  for (int i = 0; control && i < control->PageCount(); ++i)
    if (control->Pages(i) == this) return i;
  return -1;
}

std::unique_ptr<IControlPeer> TTabSheet::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<ITabSheetPeer>(*this, parent);
}

void TTabSheet::ReplayProperties() {
  TWinControl::ReplayProperties();
  // The page control's peer had no tabs when it was told which is active.
  if (TPageControl* control = PageControl(); control && control->Peer()) control->ReplayProperties();
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {}

int TPageControl::PageCount() const {
  return static_cast<int>(std::count_if(Controls().begin(), Controls().end(),
                                        [](TControl* c) { return dynamic_cast<TTabSheet*>(c) != nullptr; }));
}

// index counts down over sheets only, skipping other children. Past the end it returns null.
TTabSheet* TPageControl::Pages(int index) const {
  for (TControl* c : Controls())
    if (auto* page = dynamic_cast<TTabSheet*>(c); page && index-- == 0) return page;
  return nullptr;
}

// A page belonging to another control is ignored. Null hides every page and sends tab index -1.
void TPageControl::SetActivePage(TTabSheet* page) {
  if (page && page->PageControl() != this) return;
  FActivePage = page;
  for (int i = 0; i < PageCount(); ++i) Pages(i)->SetVisible(Pages(i) == page);
  if (auto* peer = PeerAs<IPageControlPeer>()) peer->SetTabIndex(page ? page->PageIndex() : -1);
}

// An index with no page gives null, which hides every page.
void TPageControl::UserSelected(int index) {
  Application->Dispatch([this, index] {
    SetActivePage(Pages(index));
    if (OnChange) OnChange(this);
  });
}

// A 4-pixel frame plus the tabs' row: a 200 by 150 control gives {4, 24, 196, 146}.
TRect TPageControl::DisplayRect() const { return {4, TabHeight + 4, Width() - 4, Height() - 4}; }

// The first page added becomes active; later ones start hidden.
void TPageControl::PageAdded(TTabSheet* page) {
  const TRect r = DisplayRect();
  page->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (!FActivePage) SetActivePage(page);
  else page->SetVisible(false);
}

void TPageControl::BoundsChanged() {
  TWinControl::BoundsChanged();
  const TRect r = DisplayRect();
  for (int i = 0; i < PageCount(); ++i) Pages(i)->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

// If no page was made active while loading, the first sheet becomes active.
void TPageControl::Loaded() {
  TWinControl::Loaded();
  if (!FActivePage && PageCount() > 0) SetActivePage(Pages(0));
}

std::unique_ptr<IControlPeer> TPageControl::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IPageControlPeer>(*this, parent);
}

// Pages are counted among the children at this point, so the index sent may differ from the one
// given earlier.
void TPageControl::ReplayProperties() {
  TWinControl::ReplayProperties();
  PeerAs<IPageControlPeer>()->SetTabIndex(FActivePage ? FActivePage->PageIndex() : -1);
}
