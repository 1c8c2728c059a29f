// The standard controls' own properties.
#include "ui/StdCtrls.h"

#include <algorithm>


// Labels take their parent's colour, so they blend into whatever they sit on.
TLabel::TLabel(TComponent* owner) : TControl(owner) { SetParentColor(true); }

// Switching auto-size on resizes the label at once (unless loading); switching it off keeps the
// current bounds.
void TLabel::SetAutoSize(bool value) {
  FAutoSize = value;
  AdjustSize();
}

// Keeps Left and Top. The width is the caption's text width and the height one line of text, both
// measured with the current font raster. While loading, this does nothing; Loaded calls it again
// once loading ends.
void TLabel::AdjustSize() {
  if (!FAutoSize || Loading()) return;
  auto& fonts = gfx::CurrentFontRaster();
  SetBounds(Left(), Top(), fonts.TextWidth(Font(), Caption()), fonts.TextHeight(Font()));
}

// The base handling runs first, then the label is measured again with the font it now has.
void TLabel::FontChanged() {
  TControl::FontChanged();
  AdjustSize();
}

// Computes the size that AdjustSize skipped while the control was loading.
void TLabel::Loaded() {
  TControl::Loaded();
  AdjustSize();
}

std::unique_ptr<IControlPeer> TLabel::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<ILabelPeer>(*this, parent);
}

TEdit::TEdit(TComponent* owner) : TControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
}

void TEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  if (auto* peer = PeerAs<IEditPeer>()) peer->SetReadOnly(value);
}

void TEdit::SetBorderStyle(TBorderStyle value) {
  FBorderStyle = value;
  if (auto* peer = PeerAs<IEditPeer>()) peer->SetBorder(value == TBorderStyle::Single);
}

// The caption is stored and OnChange raised inside Dispatch, so an error in the handler reaches
// the error box. The text is captured by copy, so the entry owns it.
void TEdit::UserEdited(const std::string& text) {
  ControlHost->Dispatch([this, text] {
    StoreTypedCaption(text);
    if (OnChange) OnChange(this);
  });
}

std::unique_ptr<IControlPeer> TEdit::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IEditPeer>(*this, parent);
}

// Sends the edit's own read-only and border state to the peer after the base properties.
void TEdit::ReplayProperties() {
  TControl::ReplayProperties();
  auto* peer = PeerAs<IEditPeer>();
  peer->SetReadOnly(FReadOnly);
  peer->SetBorder(FBorderStyle == TBorderStyle::Single);
}

TButton::TButton(TComponent* owner) : TControl(owner) { SetTabStop(true); }

void TButton::Click() { TControl::Click(); }

void TButton::SetDefault(bool value) {
  FDefault = value;
  if (auto* peer = PeerAs<IButtonPeer>()) peer->SetDefault(value);
}

std::unique_ptr<IControlPeer> TButton::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IButtonPeer>(*this, parent);
}

void TButton::ReplayProperties() {
  TControl::ReplayProperties();
  PeerAs<IButtonPeer>()->SetDefault(FDefault);
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) { SetParentColor(true); }

std::unique_ptr<IControlPeer> TGroupBox::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IGroupBoxPeer>(*this, parent);
}

TCheckBox::TCheckBox(TComponent* owner) : TControl(owner) {
  SetParentColor(true);
  SetTabStop(true);
}

// An unchanged value returns before anything happens, so re-setting the same state raises no
// Click. While loading, only the state and the peer are updated, so a checked box in the layout
// fires no Click.
void TCheckBox::SetChecked(bool value) {
  if (value == FChecked) return;
  FChecked = value;
  if (auto* peer = PeerAs<ICheckBoxPeer>()) peer->SetChecked(value);
  if (!Loading()) Click();
}

// Goes through SetChecked, so a native toggle raises Click exactly as a change made by the program
// does.
void TCheckBox::UserToggled(bool checked) {
  ControlHost->Dispatch([this, checked] { SetChecked(checked); });
}

std::unique_ptr<IControlPeer> TCheckBox::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<ICheckBoxPeer>(*this, parent);
}

void TCheckBox::ReplayProperties() {
  TControl::ReplayProperties();
  PeerAs<ICheckBoxPeer>()->SetChecked(FChecked);
}

TComboBox::TComboBox(TComponent* owner) : TControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
}

// A selection beyond the new list is dropped. For example, index 3 with two new items becomes -1.
// A smaller index is kept even if the items differ. The peer gets the items first, then the index.
void TComboBox::SetItems(const std::vector<std::string>& items) {
  FItems = items;
  if (FItemIndex >= static_cast<int>(FItems.size())) FItemIndex = -1;
  if (auto* peer = PeerAs<IComboBoxPeer>()) {
    peer->SetItems(FItems);
    peer->SetItemIndex(FItemIndex);
  }
}

// Any out-of-range value collapses to -1 (for example -2, or 5 with three items). An unchanged
// index makes no peer call.
void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(FItems.size())) index = -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  if (auto* peer = PeerAs<IComboBoxPeer>()) peer->SetItemIndex(index);
}

// OnChange is raised even when the user picked the row already selected.
void TComboBox::UserSelected(int index) {
  ControlHost->Dispatch([this, index] {
    SetItemIndex(index);
    if (OnChange) OnChange(this);
  });
}

std::unique_ptr<IControlPeer> TComboBox::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IComboBoxPeer>(*this, parent);
}

void TComboBox::ReplayProperties() {
  TControl::ReplayProperties();
  auto* peer = PeerAs<IComboBoxPeer>();
  peer->SetItems(FItems);
  peer->SetItemIndex(FItemIndex);
}

TListBox::TListBox(TComponent* owner) : TControl(owner) {
  SetColor(clWindow);
  SetTabStop(true);
}

void TListBox::AddItem(const std::string& item) {
  FItems.push_back(item);
  if (auto* peer = PeerAs<IListBoxPeer>()) peer->AddItem(item);
}

void TListBox::DeleteItem(int index) {
  // An index outside the list is ignored.
  if (index < 0 || index >= static_cast<int>(FItems.size())) return;
  FItems.erase(FItems.begin() + index);
  if (auto* peer = PeerAs<IListBoxPeer>()) peer->DeleteItem(index);
  // The selection stays on the row that took the deleted one's place, or the new last row.
  FItemIndex = -1;
  // FItemIndex was cleared just above, so this call always reaches the peer. For example, deleting
  // row 3 of 4 leaves rows 0–2, and min(3, 2) selects row 2. Deleting the only row gives min(0,
  // -1) = -1.
  SetItemIndex(std::min(index, static_cast<int>(FItems.size()) - 1));
}

void TListBox::SetItemIndex(int index) {
  if (index < -1 || index >= static_cast<int>(FItems.size())) index = -1;
  if (index == FItemIndex) return;
  FItemIndex = index;
  if (auto* peer = PeerAs<IListBoxPeer>()) peer->SetItemIndex(index);
}

// Click runs even when the same row is selected again.
void TListBox::UserSelected(int index) {
  ControlHost->Dispatch([this, index] {
    SetItemIndex(index);
    Click();
  });
}

// Raises no Click and no change event.
void TListBox::Clear() {
  FItemIndex = -1;
  FItems.clear();
  if (auto* peer = PeerAs<IListBoxPeer>()) peer->Clear();
}

void TListBox::SetItemHeight(int value) {
  // Zero or negative heights are ignored; the old height stays.
  if (value <= 0 || value == FItemHeight) return;
  FItemHeight = value;
  if (auto* peer = PeerAs<IListBoxPeer>()) peer->SetItemHeight(value);
}

void TListBox::SetBorderStyle(TBorderStyle value) {
  FBorderStyle = value;
  if (auto* peer = PeerAs<IListBoxPeer>()) peer->SetBorder(value == TBorderStyle::Single);
}

std::unique_ptr<IControlPeer> TListBox::MakePeer(TCustomWidgetSet& widgets, IControlPeer* parent) {
  return widgets.Create<IListBoxPeer>(*this, parent);
}

// Rebuilds the peer's rows from FItems. Clearing first keeps rows from appearing twice, and the
// index is sent last so that it refers to rows the peer already has.
void TListBox::ReplayProperties() {
  TControl::ReplayProperties();
  auto* peer = PeerAs<IListBoxPeer>();
  peer->SetBorder(FBorderStyle == TBorderStyle::Single);
  peer->SetItemHeight(FItemHeight);
  peer->Clear();
  for (const std::string& item : FItems) peer->AddItem(item);
  peer->SetItemIndex(FItemIndex);
}
