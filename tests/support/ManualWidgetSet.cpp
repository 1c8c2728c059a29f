// The manual clock: timers fall due at exact multiples of their period after they were set.
#include "ManualWidgetSet.h"
#include "platform/WindowsNumbers.h"

#include <limits>
#include <tuple>

// A message window that enters itself in the owner's FWindows under its sequence id when built
// and, when destroyed, leaves it and drops its messages still in FPosted, so the owner's timer
// scan and message delivery stop reaching it once it is gone.
class TManualWidgetSet::TWindow : public platform::IMessageWindow {
public:
  TWindow(TManualWidgetSet& owner, uint64_t id, platform::TWindowProc proc)
      : Owner(owner), Id(id), Proc(std::move(proc)) {
    Owner.FWindows[Id] = this;
  }
  ~TWindow() override {
    Owner.FWindows.erase(Id);
    std::erase_if(Owner.FPosted, [this](const auto& m) { return m.first == Id; });
  }
  // The first due time is the current clock plus the period, and setting an existing id again
  // restarts it from now; at FNow 1000 a 250 ms timer is first due at 1250.
  void SetTimer(uintptr_t id, uint32_t periodMs) override { Timers[id] = {periodMs, Owner.FNow + periodMs}; }
  void KillTimer(uintptr_t id) override { Timers.erase(id); }
  void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
    Owner.FPosted.push_back({Id, {msg, wParam, lParam}});
  }
  void SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
    // The procedure is copied before the call because it may destroy this window, and with it
    // Proc, while it runs.
    const platform::TWindowProc proc = Proc;
    proc(msg, wParam, lParam);
  }

  struct TTimerState {
    uint32_t Period;
    uint64_t Due;
  };
  TManualWidgetSet& Owner;
  uint64_t Id;
  platform::TWindowProc Proc;
  std::map<uintptr_t, TTimerState> Timers;
};

TManualWidgetSet::TManualWidgetSet() = default;
TManualWidgetSet::~TManualWidgetSet() = default;

std::unique_ptr<platform::IMessageWindow> TManualWidgetSet::CreateMessageWindow(platform::TWindowProc proc) {
  // Ids come from a pre-incremented counter, so the first window gets 1 and no id is handed out
  // twice; FWindows is ordered by them.
  return std::make_unique<TWindow>(*this, ++FSequence, std::move(proc));
}

// Scans every timer of every window for the earliest due time; the strict comparison keeps the
// first one met on a tie, which is the lowest window id and then the lowest timer id. Returns
// false when there is no timer or the earliest one falls after limit.
bool TManualWidgetSet::FireNextDue(uint64_t limit) {
  TWindow* window = nullptr;
  uintptr_t timer = 0;
  uint64_t due = std::numeric_limits<uint64_t>::max();
  for (auto& [id, w] : FWindows)
    for (auto& [t, state] : w->Timers)
      if (state.Due < due) {
        due = state.Due;
        window = w;
        timer = t;
      }
  if (!window || due > limit) return false;
  // The clock moves to the due time before the handler runs, so Now() inside it reads that
  // instant.
  FNow = due;
  auto& state = window->Timers[timer];
  // The next due time is one period later (due 1250 with period 250 becomes 1500); a zero period
  // steps by 1 ms so such a timer cannot fire endlessly at one instant.
  state.Due += state.Period ? state.Period : 1;
  // The procedure may destroy the window; copy it out first.
  const platform::TWindowProc proc = window->Proc;
  proc(WmTimer, timer, 0);
  return true;
}

void TManualWidgetSet::Advance(uint64_t ms) {
  // Posted messages and the timers already due at the current instant run before the clock moves.
  ProcessMessages();
  const uint64_t target = FNow + ms;
  while (FireNextDue(target)) ProcessMessages();
  // The clock ends at target even when the last timer fell earlier: from 0, Advance(1200) with a
  // 500 ms timer fires at 500 and 1000 and leaves Now() at 1200.
  FNow = target;
}

void TManualWidgetSet::HandleMessage() {
  if (!FPosted.empty()) {
    auto [id, message] = FPosted.front();
    FPosted.pop_front();
    // A message whose window no longer exists is dropped.
    if (auto it = FWindows.find(id); it != FWindows.end()) {
      const platform::TWindowProc proc = it->second->Proc;
      // Unpacks the stored (msg, wParam, lParam) tuple into the procedure's three arguments.
      std::apply(proc, message);
    }
    return;
  }
  // With nothing posted, the next timer fires however far ahead it is, moving the clock there.
  FireNextDue(std::numeric_limits<uint64_t>::max());
}

void TManualWidgetSet::ProcessMessages() {
  ++ProcessMessagesCalls;
  // Runs only what is due at the instant of the call, including timers that came due during Pass;
  // the loop repeats because a timer handler may post messages and delivering them may take time
  // past further timers.
  const uint64_t now = FNow;
  do {
    while (!FPosted.empty()) HandleMessage();
  } while (FireNextDue(now));
  // The clock is set back to the instant the call began, whatever the handlers did to it.
  FNow = now;
}

int TManualWidgetSet::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  MessageBoxes.push_back({text, caption, flags});
  if (WhileMessageBoxOpen) WhileMessageBoxOpen();
  // Scripted answers are used in order, one per box.
  if (Answers.empty()) return IdOk;
  const int answer = Answers.front();
  Answers.pop_front();
  return answer;
}

size_t TManualWidgetSet::TimerCount() const {
  size_t n = 0;
  for (const auto& [id, w] : FWindows) n += w->Timers.size();
  return n;
}

int TManualWidgetSet::PopupMenu(const std::vector<TMenuEntry>& entries, TPoint at) {
  Menus.push_back({entries, at});
  if (WhileMenuOpen) WhileMenuOpen();
  // Scripted choices are used in order, one per menu.
  if (MenuAnswers.empty()) return -1;
  const int answer = MenuAnswers.front();
  MenuAnswers.pop_front();
  return answer;
}

bool TManualWidgetSet::NotifyIcon(TNotifyIconOp op, const TNotifyIconData& data) {
  // Each call is logged even when it fails; Add fails on an id already present, Modify on one
  // absent, and Delete reports whether an icon was removed.
  const bool present = TrayIcons.contains(data.Id);
  switch (op) {
    case TNotifyIconOp::Add:
      TrayCalls.push_back("add");
      if (present) return false;
      break;
    case TNotifyIconOp::Modify:
      TrayCalls.push_back("modify");
      if (!present) return false;
      break;
    case TNotifyIconOp::Delete:
      TrayCalls.push_back("delete");
      return TrayIcons.erase(data.Id) > 0;
  }
  // The icon image is copied into the entry and the stored data's pointer cleared, so the entry
  // does not point at the caller's image.
  TrayIcons[data.Id] = {data, data.Icon ? *data.Icon : gfx::TIconImage{}};
  TrayIcons[data.Id].Data.Icon = nullptr;
  return true;
}

void TManualWidgetSet::TrayMouse(uint32_t code) {
  // Copied first: a handler may add or remove icons.
  std::vector<TNotifyIconData> icons;
  for (const auto& [id, state] : TrayIcons) icons.push_back(state.Data);
  for (const TNotifyIconData& icon : icons) icon.Window->SendMessage(icon.CallbackMessage, icon.Id, code);
}

bool TManualWidgetSet::RegisterHotKey(platform::IMessageWindow& window, int id, uint32_t modifiers, uint32_t key) {
  // Modifiers go in the high 16 bits and the key in the low ones, as in CtrlAltM in the tests.
  const uint32_t hotkey = modifiers << 16 | key;
  // Refused when the desktop offers no hotkeys (NoHotKeys non-empty), another program holds the
  // key, or it is already registered here, even by the same window.
  if (!NoHotKeys.empty() || std::count(TakenHotKeys.begin(), TakenHotKeys.end(), hotkey) || HotKeys.contains(hotkey))
    return false;
  HotKeys[hotkey] = {&window, id};
  return true;
}

void TManualWidgetSet::UnregisterHotKey(platform::IMessageWindow& window, int id) {
  std::erase_if(HotKeys, [&](const auto& entry) { return entry.second.Window == &window && entry.second.Id == id; });
}

bool TManualWidgetSet::PressHotKey(uint32_t modifiers, uint32_t key) {
  const auto found = HotKeys.find(modifiers << 16 | key);
  if (found == HotKeys.end()) return false;
  // Posted rather than sent, so the window's handler runs at the next message pump.
  found->second.Window->PostMessage(WmHotKey, static_cast<uintptr_t>(found->second.Id), 0);
  return true;
}
