// The notification-area icon component (see ShellTrayIcon.h). Messages use the Windows numbers; the
// widget set's notification area translates where the desktop speaks another language.
#include "tray/ShellTrayIcon.h"
#include "platform/WindowsNumbers.h"

#include <algorithm>

namespace {

// Created by the first icon and destroyed with the last one, so every live icon's callbacks reach
// the same hidden window.
std::unique_ptr<TTrayIconHandler> Shared;

// Every constructor call must be matched by exactly one ReleaseTrayHandler, or the window outlives
// its icons or dies too early.
void AcquireTrayHandler(TShellTrayIcon* icon) {
  if (!Shared) Shared = std::make_unique<TTrayIconHandler>();
  ++Shared->UserCount;
  Shared->Icons.push_back(icon);
}

// Takes the icon out of the lookup list so later callbacks for its id find nothing, and destroys
// the shared window when the count reaches zero.
void ReleaseTrayHandler(TShellTrayIcon* icon) {
  if (!Shared) return;
  std::erase(Shared->Icons, icon);
  if (Shared->UserCount > 0) --Shared->UserCount;
  if (Shared->UserCount == 0) Shared.reset();
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TTrayIconHandler* SharedTrayHandler() { return Shared.get(); }

// text[limit] is the first byte that would be dropped. If it is a continuation byte, the cut would
// split a character, so end steps back to that character's lead byte, which is dropped too.
// Example: "abc" followed by a two-byte character, limit 4: text[4] is a continuation byte, end
// becomes 3, and "abc" is returned.
std::string CutUtf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t end = limit;
  while (end > 0 && IsUtf8Continuation(text[end])) --end;
  return text.substr(0, end);
}

// The window's procedure is bound to this handler, so the handler must stay at a fixed address for
// the window's life; it is only held through the unique_ptr.
TTrayIconHandler::TTrayIconHandler()
    : TrayWindow(Application->WidgetSet().CreateMessageWindow(
          [this](uint32_t msg, uintptr_t wParam, intptr_t lParam) { TrayWindowProc(msg, wParam, lParam); })) {}

// The desktop passes the icon id in wParam and the mouse or balloon code in lParam; anything other
// than the callback message is ignored.
void TTrayIconHandler::TrayWindowProc(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
  if (msg != TrayMessage::Callback) return;
  // Ids are the icons' own addresses (TrayId), so the search is over the live icons only; a
  // callback for an icon already released is dropped.
  const auto icon = std::find_if(Icons.begin(), Icons.end(), [wParam](TShellTrayIcon* i) { return i->TrayId() == wParam; });
  if (icon == Icons.end()) return;
  TShellTrayIcon* target = *icon;
  // The handling is queued through the application's dispatch point rather than run inside the
  // window procedure.
  Application->Dispatch([target, lParam] { target->HandleTrayMessage(static_cast<uint32_t>(lParam)); });
}

// Construction and destruction ------------------------------------------------------------------

TShellTrayIcon::TShellTrayIcon(TComponent* owner) : TComponent(owner) {
  // Registered first, because the timers and hooks below, and any later CallDesktop, rely on the
  // shared window existing.
  AcquireTrayHandler(this);
  FIcon.OnChange = [this](TObject*) { UpdateTrayIcon(); };
  FIconCycleTimer = TSimpleTimer::CreateWithPeriod(1000, [this](TObject*) { CycleTick(); });
  FClickDelayTimer = TSimpleTimer::CreateWithPeriod(1000, [this](TObject*) { ClickTick(); });
  FLeavePollTimer = TSimpleTimer::CreateWithPeriod(20, [this](TObject*) { LeaveTick(); });
  // The lambda returns false whatever ApplicationHook did; only the owner form's hook can answer a
  // message.
  Application->HookMainWindow(this, [this](TMessage& m) {
    ApplicationHook(m);
    return false;
  });
  // Only a form owner gets the minimise hook; with any other owner the component never minimises
  // the window into the tray.
  if (TCustomForm* form = OwnerForm()) form->HookWindow(this, [this](TMessage& m) { return OwnerWindowHook(m); });
}

TShellTrayIcon::~TShellTrayIcon() {
  // Deleting the icon needs Shared->TrayWindow in CallDesktop, so it must come before
  // ReleaseTrayHandler, which may destroy that window.
  SetIconVisible(false);
  FIconCycleTimer.reset();
  FClickDelayTimer.reset();
  FLeavePollTimer.reset();
  // Cleared so that any change to the icon during teardown does not call back into this
  // half-destroyed object.
  FIcon.OnChange = nullptr;
  Application->UnhookMainWindow(this);
  if (TCustomForm* form = OwnerForm()) form->UnhookWindow(this);
  ReleaseTrayHandler(this);
}

TCustomForm* TShellTrayIcon::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

// During streaming the setters may have run before the owner was ready, so every stored property
// is pushed again here once loading is done.
void TShellTrayIcon::Loaded() {
  TComponent::Loaded();
  if (OwnerForm()) {
    bool showMainForm = true;
    // The handler may clear showMainForm; then the main form is neither shown at start nor left
    // with a taskbar button.
    if (OnStartup) OnStartup(this, showMainForm);
    if (!showMainForm) {
      Application->SetShowMainForm(false);
      HideMainWindow();
    }
  }
  UpdateTrayIcon();
  SetIconVisible(FIconVisible);
  SetCycleIcons(FCycleIcons);
  SetWantEnterExitEvents(FWantEnterExitEvents);
}

// The component only points at the image list and the menu; when either is removed those pointers
// are dropped. SetIconList(nullptr) also resets the index to 0.
void TShellTrayIcon::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != TOperation::Remove) return;
  if (component == FIconList) SetIconList(nullptr);
  if (component == FPopupMenu) FPopupMenu = nullptr;
}

// Properties ------------------------------------------------------------------------------------

void TShellTrayIcon::SetIconList(TCustomImageList* list) {
  FIconList = list;
  SetIconIndex(0);
}

// Turning cycling on always restarts from index 0. With an interval of 0 the timer refuses to
// start, so no cycling happens.
void TShellTrayIcon::SetCycleIcons(bool value) {
  FCycleIcons = value;
  if (!value) {
    FIconCycleTimer->SetActive(false);
    return;
  }
  SetIconIndex(0);
  FIconCycleTimer->SetPeriod(FCycleInterval);
  FIconCycleTimer->SetActive(true);
}

// Re-applies the cycle state so a running cycle picks up the new period, which also sends it back
// to index 0.
void TShellTrayIcon::SetCycleInterval(uint32_t value) {
  FCycleInterval = value;
  SetCycleIcons(FCycleIcons);
}

void TShellTrayIcon::SetHint(const std::string& value) {
  FHint = value;
  UpdateTrayIcon();
}

void TShellTrayIcon::SetShowHint(bool value) {
  FShowHint = value;
  UpdateTrayIcon();
}

// With OnChange detached, Assign cannot trigger an update through it; the single UpdateTrayIcon
// afterwards sends the new image once.
void TShellTrayIcon::SetIcon(const TIcon& icon) {
  TNotifyEvent notify = std::move(FIcon.OnChange);
  FIcon.OnChange = nullptr;
  FIcon.Assign(icon);
  FIcon.OnChange = std::move(notify);
  UpdateTrayIcon();
}

void TShellTrayIcon::SetIconVisible(bool value) {
  if (value) AddTrayIcon();
  else RemoveTrayIcon();
}

// No list forces index 0. Values past the end are clamped to the last image: with 3 images, 5
// becomes 2.
void TShellTrayIcon::SetIconIndex(int value) {
  if (!FIconList) {
    FIconIndex = 0;
  } else {
    FIconIndex = value >= FIconList->Count() ? FIconList->Count() - 1 : value;
    FIconList->GetIcon(FIconIndex, FIcon);
  }
  UpdateTrayIcon();
}

void TShellTrayIcon::SetWantEnterExitEvents(bool value) {
  FWantEnterExitEvents = value;
  FLeavePollTimer->SetActive(value);
}

// The desktop -----------------------------------------------------------------------------------

bool TShellTrayIcon::CallDesktop(TNotifyIconOp op, const std::string& balloonTitle, const std::string& balloon) {
  // Every operation sends the full state: window, id, callback message, the 16-pixel image and the
  // texts cut to their byte limits.
  TNotifyIconData data;
  data.Window = Shared->TrayWindow.get();
  data.Id = TrayId();
  data.CallbackMessage = TrayMessage::Callback;
  data.Icon = FIcon.ImageFor(16);
  // Cut whole characters: the tip is UTF-8, and half a character would show as garbage.
  if (!FHint.empty() && FShowHint) data.Tip = CutUtf8(FHint, TrayTipLimit);
  data.BalloonTitle = CutUtf8(balloonTitle, TrayBalloonTitleLimit);
  data.Balloon = CutUtf8(balloon, TrayBalloonLimit);
  return Application->WidgetSet().NotifyIcon(op, data);
}

// Short-circuits: no desktop call is made while the icon is hidden or when the text is empty.
bool TShellTrayIcon::ShowBalloonHint(const std::string& title, const std::string& text) {
  return FIconVisible && !text.empty() && CallDesktop(TNotifyIconOp::Modify, title, text);
}

// The flag is set whatever the desktop answers, so a re-created taskbar still gets the icon added
// again in ApplicationHook.
bool TShellTrayIcon::AddTrayIcon() {
  FIconVisible = true;
  return CallDesktop(TNotifyIconOp::Add);
}

bool TShellTrayIcon::RemoveTrayIcon() {
  FIconVisible = false;
  return CallDesktop(TNotifyIconOp::Delete);
}

bool TShellTrayIcon::UpdateTrayIcon() { return CallDesktop(TNotifyIconOp::Modify); }

// Callbacks -------------------------------------------------------------------------------------

void TShellTrayIcon::HandleTrayMessage(uint32_t code) {
  using namespace TrayMessage;
  // Balloon notifications are reported even when the component is disabled; only the mouse codes
  // below depend on FEnabled.
  switch (code) {
    case BalloonShow:
      if (OnBalloonHintShow) OnBalloonHintShow(this);
      return;
    case BalloonHide:
      if (OnBalloonHintHide) OnBalloonHintHide(this);
      return;
    case BalloonTimeout:
      if (OnBalloonHintTimeout) OnBalloonHintTimeout(this);
      return;
    case BalloonUserClick:
      if (OnBalloonHintClick) OnBalloonHintClick(this);
      return;
    default:
      break;
  }
  if (!FEnabled) return;
  TCustomWidgetSet& widgets = Application->WidgetSet();
  // The callback carries only the code, so the shift state and cursor position are read from the
  // widget set when the message is handled.
  const unsigned keys = widgets.KeyboardShiftState();
  const TPoint at = widgets.CursorPos();
  switch (code) {
    case MouseMove:
      // FOutsideIcon starts true, so the first move after creation, or after LeaveTick declared an
      // exit, raises an enter event.
      if (FWantEnterExitEvents && FOutsideIcon) {
        NotifyMouseEnter();
        FOutsideIcon = false;
      }
      NotifyMouseMove(keys, at.X, at.Y);
      FLastHoverPoint = at;
      return;
    case LButtonDown:
      // A double-click handler makes single clicks wait one double-click time. With 500 ms, the
      // timer starts here and ClickTick decides at 500 ms whether a click is still owed.
      if (OnDblClick) {
        FClickDelayTimer->SetPeriod(widgets.DoubleClickTime());
        FClickDelayTimer->SetActive(true);
      }
      NotifyMouseDown(TMouseButton::Left, keys | ShiftState::Left, at.X, at.Y);
      FLeftDownSeen = true;
      if (FLeftPopup) ShowPopupAtCursor();
      return;
    case LButtonUp:
      // Without a double-click handler the timer is not running and the click fires right away.
      // Otherwise it is only marked as waiting for ClickTick.
      if (FLeftDownSeen) FClickWaiting = true;
      if (FLeftDownSeen && !FClickDelayTimer->Active()) {
        FLeftDownSeen = false;
        FClickWaiting = false;
        NotifyClick();
      }
      FLeftDownSeen = false;
      NotifyMouseUp(TMouseButton::Left, keys | ShiftState::Left, at.X, at.Y);
      return;
    case LButtonDblClk:
      // Clearing FClickWaiting and setting FDblClickSeen stops the pending ClickTick from also
      // raising a single click.
      FClickWaiting = false;
      FDblClickSeen = true;
      NotifyDblClick();
      // A double-click runs the popup menu's default item, unless the menu opens on the left
      // button.
      if (FPopupMenu && FPopupMenu->AutoPopup() && !FLeftPopup) {
        const auto& items = FPopupMenu->Items();
        const auto item = std::find_if(items.begin(), items.end(), [](TMenuItem* i) { return i->Default(); });
        if (item != items.end()) (*item)->Click();
      }
      return;
    case RButtonDown:
      NotifyMouseDown(TMouseButton::Right, keys | ShiftState::Right, at.X, at.Y);
      ShowPopupAtCursor();
      return;
    case RButtonUp:
      NotifyMouseUp(TMouseButton::Right, keys | ShiftState::Right, at.X, at.Y);
      return;
    case MButtonDown:
      NotifyMouseDown(TMouseButton::Middle, keys | ShiftState::Middle, at.X, at.Y);
      return;
    case MButtonUp:
      NotifyMouseUp(TMouseButton::Middle, keys | ShiftState::Middle, at.X, at.Y);
      return;
    default:
      return;
  }
}

// Fires once per left press: it stops itself, delivers the held click only if no double-click
// came, then resets the double-click flag for the next press.
void TShellTrayIcon::ClickTick() {
  FClickDelayTimer->SetActive(false);
  if (!FDblClickSeen && FClickWaiting) {
    FClickWaiting = false;
    NotifyClick();
  }
  FDblClickSeen = false;
}

// The desktop sends moves but no leave. Every 20 ms, any cursor position different from the last
// hover point counts as having left the icon.
void TShellTrayIcon::LeaveTick() {
  if (FOutsideIcon) return;
  const TPoint at = Application->WidgetSet().CursorPos();
  if (at.X == FLastHoverPoint.X && at.Y == FLastHoverPoint.Y) return;
  FOutsideIcon = true;
  NotifyMouseExit();
}

// Wraps to 0 after the last image: with 3 images, index 2 gives 0. With no list it is always 0.
int TShellTrayIcon::NextIndex() const {
  return FIconList && FIconIndex < FIconList->Count() - 1 ? FIconIndex + 1 : 0;
}

// OnCycle receives the index about to be shown before SetIconIndex moves to it.
void TShellTrayIcon::CycleTick() {
  if (FIconList) FIconList->GetIcon(FIconIndex, FIcon);
  NotifyCycle();
  SetIconIndex(NextIndex());
}

void TShellTrayIcon::ShowPopupAtCursor() {
  if (!FPopupMenu || !FPopupMenu->AutoPopup()) return;
  // The position is taken before ProcessMessages, so the menu opens where the click happened even
  // if the cursor moves meanwhile.
  const TPoint at = Application->WidgetSet().CursorPos();
  // Whatever is pending goes first; the widget set brings the program to the foreground for the menu.
  Application->ProcessMessages();
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(at.X, at.Y);
}

// Minimising to the notification area ------------------------------------------------------------

void TShellTrayIcon::SendToTray() {
  HideMainWindow();
  SetIconVisible(true);
}

// Does nothing unless a form owns the component and there is a main form.
void TShellTrayIcon::HideMainWindow() {
  if (!OwnerForm() || !Application->MainForm()) return;
  Application->MainForm()->SetVisible(false);
  HideTaskbarButton();
}

// The main window carries the program's taskbar button: hidden, the button goes with it.
void TShellTrayIcon::HideTaskbarButton() {
  TCustomForm* main = Application->MainForm();
  if (main && main->Visible()) main->SetVisible(false);
}

// Both the property and the handler are needed. On success Result is set to 1 and true is
// returned, so the owner form's hook reports the message as handled.
bool TShellTrayIcon::TryMinimizeToTray(TMessage& message) {
  if (!FMinimizeToTray || !OnMinimizeToTray) return false;
  OnMinimizeToTray(this);
  SendToTray();
  message.Result = 1;
  return true;
}

bool TShellTrayIcon::OwnerWindowHook(TMessage& message) {
  using namespace WindowMessage;
  // A plain show (wParam 1, lParam 0) raises the main form and then the owner form, leaving the
  // owner on top. The message is not consumed.
  if (message.Msg == ShowWindow && message.WParam == 1 && message.LParam == 0) {
    if (TCustomForm* main = Application->MainForm()) main->BringToFront();
    OwnerForm()->BringToFront();
    return false;
  }
  // The parent is being minimised. During shutdown the window is left alone rather than sent to
  // the tray.
  if (message.Msg == ShowWindow && message.WParam == 0 && message.LParam == SwParentClosing)
    return !Application->Terminated() && TryMinimizeToTray(message);
  if (message.Msg == SysCommand && message.WParam == ScMinimize) return TryMinimizeToTray(message);
  return false;
}

void TShellTrayIcon::ApplicationHook(const TMessage& message) {
  using namespace WindowMessage;
  // Here only the property is checked; OnMinimizeToTray is not required, unlike in
  // TryMinimizeToTray.
  if (message.Msg == Size && message.WParam == SizeMinimized && FMinimizeToTray) SendToTray();
  if (message.Msg == SysCommand && message.WParam == ScRestore && Application->MainForm())
    Application->MainForm()->SetVisible(true);
  // A value of 0 means the widget set has no such message; checking for it avoids matching a
  // message numbered 0. A re-created taskbar has lost every icon, so a visible one is added again.
  const uint32_t taskbarCreated = Application->WidgetSet().TaskbarCreatedMessage();
  if (taskbarCreated != 0 && message.Msg == taskbarCreated && FIconVisible) AddTrayIcon();
}

// Events ----------------------------------------------------------------------------------------

void TShellTrayIcon::NotifyClick() {
  // Each Notify method is a virtual hook that raises its event only when a handler is set.
  if (OnClick) OnClick(this);
}
void TShellTrayIcon::NotifyDblClick() {
  if (OnDblClick) OnDblClick(this);
}
void TShellTrayIcon::NotifyCycle() {
  if (OnCycle) OnCycle(this, NextIndex());
}
void TShellTrayIcon::NotifyMouseDown(TMouseButton button, unsigned shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}
void TShellTrayIcon::NotifyMouseUp(TMouseButton button, unsigned shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}
void TShellTrayIcon::NotifyMouseMove(unsigned shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}
void TShellTrayIcon::NotifyMouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TShellTrayIcon::NotifyMouseExit() {
  if (OnMouseExit) OnMouseExit(this);
}
