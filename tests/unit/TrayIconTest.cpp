// The notification icon component headless, with the manual widget set as the desktop: the click
// orders with and without a double-click handler, the menu, Enabled, the tooltip cut, the image list
// rules, the shared window, the taskbar's re-creation and minimising into the notification area.
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "tray/ShellTrayIcon.h"
#include "platform/WindowsNumbers.h"

namespace {

using namespace TrayMessage;

// A window owning a tray icon and a menu, built as a window description builds it.
class TTrayForm : public TForm {
public:
  // Wires the popup menu's three items and the icon's mouse events so that each one appends a
  // label to Events. The tests then compare the order of those labels.
  explicit TTrayForm(TComponent* owner) : TForm(owner) {
    Menu = new TPopupMenu(this);
    for (const char* caption : {"one", "two", "three"}) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      // caption points at a string literal, so capturing the pointer by value stays valid after
      // the loop ends.
      item->OnClick = [this, caption](TObject*) { Events.push_back(std::string("item ") + caption); };
      Menu->Add(item);
    }
    Tray = new TShellTrayIcon(this);
    Tray->SetIconVisible(true);
    Tray->SetPopupMenu(Menu);
    Tray->OnClick = [this](TObject*) { Events.push_back("click"); };
    Tray->OnMouseDown = [this](TObject*, TMouseButton b, unsigned, int, int) { Events.push_back("down " + Name(b)); };
    Tray->OnMouseUp = [this](TObject*, TMouseButton b, unsigned, int, int) { Events.push_back("up " + Name(b)); };
    EndCreate();
  }
  // Any button other than Left or Right is labelled "middle".
  static std::string Name(TMouseButton b) { return b == TMouseButton::Left ? "left" : b == TMouseButton::Right ? "right" : "middle"; }

  TShellTrayIcon* Tray;
  TPopupMenu* Menu;
  std::vector<std::string> Events;
};

class TrayIconTest : public ::testing::Test {
protected:
  TTestApplication Env;
  TTrayForm* Form = nullptr;
  void SetUp() override { Env.App.CreateForm(Form); }
  void Mouse(std::initializer_list<uint32_t> codes) {
    // Each code goes to the tray icon in the order given, as if the desktop had sent it.
    for (uint32_t code : codes) Env.Widgets.TrayMouse(code);
  }
  std::vector<std::string>& Events() { return Form->Events; }
  // Reads the first registered icon, so it needs at least one entry in TrayIcons.
  const TNotifyIconData& Desktop() { return Env.Widgets.TrayIcons.begin()->second.Data; }
};

// Without OnDblClick the click comes between press and release. With one, the click waits for the
// double-click time counted from the press: nothing at 499 ms, the click at 500 ms.
TEST_F(TrayIconTest, ClickOrdersWithAndWithoutADoubleClickHandler) {
  Mouse({LButtonDown, LButtonUp});
  EXPECT_EQ(Events(), (std::vector<std::string>{"down left", "click", "up left"}));

  Form->Tray->OnDblClick = [this](TObject*) { Events().push_back("double"); };
  Events().clear();
  Mouse({LButtonDown, LButtonUp});
  EXPECT_EQ(Events(), (std::vector<std::string>{"down left", "up left"}));
  Env.Widgets.Advance(499);
  EXPECT_EQ(Events().size(), 2u);
  Env.Widgets.Advance(1);  // the double-click time counted from the press
  EXPECT_EQ(Events().back(), "click");

  Events().clear();  // held past the double-click time: the click comes at the release
  Mouse({LButtonDown});
  Env.Widgets.Advance(700);
  Mouse({LButtonUp});
  EXPECT_EQ(Events(), (std::vector<std::string>{"down left", "click", "up left"}));

  Events().clear();  // a double click clicks the first default item, and no single click follows
  // Both items two and three are marked default, yet only "item two" appears below: the first
  // default item is the one clicked.
  Form->Menu->Items()[1]->SetDefault(true);
  Form->Menu->Items()[2]->SetDefault(true);
  Mouse({LButtonDown, LButtonUp, LButtonDblClk, LButtonUp});
  Env.Widgets.Advance(1000);
  EXPECT_EQ(Events(), (std::vector<std::string>{"down left", "up left", "double", "item two", "up left"}));
  // With a left-button popup, a double click raises only OnDblClick and no default item is
  // clicked.
  Form->Tray->SetLeftPopup(true);
  Events().clear();
  Mouse({LButtonDblClk});
  EXPECT_EQ(Events(), std::vector<std::string>{"double"});
}

// The right button opens the menu while it is still down, at the cursor position. MenuAnswers
// picks index 2, so "item three" is clicked before "up right". The middle button gives down and up
// but no click.
TEST_F(TrayIconTest, TheRightButtonPopsTheMenuUpAtTheCursorAndDisabledIconsStaySilent) {
  Env.Widgets.Cursor = {1000, 760};
  Env.Widgets.MenuAnswers.push_back(2);
  Env.Widgets.WhileMenuOpen = [this] { Events().push_back("menu"); };
  Mouse({RButtonDown, RButtonUp, MButtonDown, MButtonUp});
  EXPECT_EQ(Events(), (std::vector<std::string>{"down right", "menu", "item three", "up right", "down middle", "up middle"}));
  ASSERT_EQ(Env.Widgets.Menus.size(), 1u);
  EXPECT_EQ(Env.Widgets.Menus[0].At.X, 1000);
  EXPECT_EQ(Env.Widgets.Menus[0].Entries.size(), 3u);
  EXPECT_EQ(Form->Menu->PopupComponent(), Form->Tray);

  // Once disabled, every mouse code is dropped and no second menu opens; only the balloon click
  // still reaches its handler.
  Form->Tray->SetEnabled(false);
  Form->Tray->OnDblClick = [this](TObject*) { Events().push_back("double"); };
  Form->Tray->OnBalloonHintClick = [this](TObject*) { Events().push_back("balloon"); };
  Events().clear();
  Mouse({LButtonDown, LButtonUp, LButtonDblClk, RButtonDown, MouseMove, BalloonUserClick});
  Env.Widgets.Advance(1000);
  EXPECT_EQ(Events(), std::vector<std::string>{"balloon"});
  EXPECT_EQ(Env.Widgets.Menus.size(), 1u);
}

// Sixty 3-byte characters make 180 bytes. Forty-two whole characters take 126 bytes; a 43rd would
// need 129, past the 127-byte limit. Plain ASCII is cut at exactly 127.
TEST_F(TrayIconTest, TheTooltipIsCutAtWholeCharactersWithin127Bytes) {
  std::string hint;
  for (int i = 0; i < 60; ++i) hint += "内";  // 3 bytes each: 126 bytes fit, the 43rd character does not
  Form->Tray->SetHint(hint);
  EXPECT_EQ(Desktop().Tip, hint.substr(0, 126));
  Form->Tray->SetHint(std::string(200, 'a'));
  EXPECT_EQ(Desktop().Tip, std::string(127, 'a'));
  Form->Tray->SetShowHint(false);
  EXPECT_EQ(Desktop().Tip, "");
}

// The index is clamped to the list: it is 0 with no list and 2 (the last of three images) for 7.
// The desktop then shows the third, blue image. With an empty list the index is -1.
TEST_F(TrayIconTest, ImageIndexRulesAndCycling) {
  TCustomImageList list(nullptr);
  for (gfx::TPixel colour : {0xFF0000u, 0x00FF00u, 0x0000FFu}) list.AddMasked(gfx::Bitmap(16, 16, colour), clNone);
  TShellTrayIcon& tray = *Form->Tray;
  tray.SetIconIndex(5);
  EXPECT_EQ(tray.IconIndex(), 0);  // no list
  tray.SetIconList(&list);
  tray.SetIconIndex(7);
  EXPECT_EQ(tray.IconIndex(), 2);
  EXPECT_EQ(Env.Widgets.TrayIcons.begin()->second.Icon.Color.Pixel(0, 0), 0x0000FFu);

  std::vector<int> next;
  tray.OnCycle = [&](TObject*, int n) { next.push_back(n); };
  tray.SetCycleIcons(true);  // interval 0: no cycling
  Env.Widgets.Advance(5000);
  EXPECT_TRUE(next.empty());
  // At 100 ms a step, 300 ms gives three changes, wrapping back to 0 after the last image.
  tray.SetCycleInterval(100);
  Env.Widgets.Advance(300);
  EXPECT_EQ(next, (std::vector<int>{1, 2, 0}));
  tray.SetCycleIcons(false);

  TCustomImageList empty(nullptr);
  tray.SetIconList(&empty);
  tray.SetIconIndex(3);
  EXPECT_EQ(tray.IconIndex(), -1);
}

// The taskbar-created message re-adds the icon only while it is visible; once hidden, the same
// message leaves the desktop empty.
TEST_F(TrayIconTest, TheDesktopGetsTheIconBackAfterItsTaskbarIsRecreatedOnlyWhenItWasThere) {
  Env.Widgets.TrayIcons.clear();  // the desktop restarted
  TMessage created{Env.Widgets.TaskbarCreated};
  Form->UserWindowMessage(created);
  EXPECT_EQ(Env.Widgets.TrayIcons.size(), 1u);
  Form->Tray->SetIconVisible(false);
  Form->UserWindowMessage(created);
  EXPECT_TRUE(Env.Widgets.TrayIcons.empty());
}

TEST_F(TrayIconTest, MinimisingHidesTheWindowIntoTheNotificationAreaWhenAskedTo) {
  Form->Show();
  TMessage minimize{WindowMessage::SysCommand, WindowMessage::ScMinimize};
  EXPECT_FALSE(Form->UserWindowMessage(minimize));  // MinimizeToTray off: the window minimises

  Form->Tray->SetMinimizeToTray(true);
  // With MinimizeToTray on but no OnMinimizeToTray, the command still goes through; the window is
  // hidden only when the minimised-size message arrives.
  EXPECT_FALSE(Form->UserWindowMessage(minimize));  // without OnMinimizeToTray, also
  TMessage minimized{WindowMessage::Size, WindowMessage::SizeMinimized};
  Form->UserWindowMessage(minimized);  // ... and once minimised, it goes into the notification area
  EXPECT_FALSE(Form->Visible());

  Form->Show();
  Form->Tray->OnMinimizeToTray = [this](TObject*) { Events().push_back("to tray"); };
  // With OnMinimizeToTray set, the command is consumed with Result 1, the window hides at once and
  // the icon stays registered.
  EXPECT_TRUE(Form->UserWindowMessage(minimize));
  EXPECT_EQ(minimize.Result, 1);
  EXPECT_FALSE(Form->Visible());
  EXPECT_EQ(Events(), std::vector<std::string>{"to tray"});
  EXPECT_EQ(Env.Widgets.TrayIcons.size(), 1u);
}

// Two icons share one handler window. Freeing the visible icon removes it from the desktop, the
// handler goes with the last icon, and a new icon brings the handler back.
TEST(TrayIconLifetime, TheLastIconTakesTheSharedWindowWithItAndRemovesItsIcon) {
  TTestApplication env;
  auto* a = new TShellTrayIcon(&env.App);
  auto* b = new TShellTrayIcon(&env.App);
  a->SetIconVisible(true);
  EXPECT_EQ(env.Widgets.TrayIcons.size(), 1u);
  a->Free();
  EXPECT_TRUE(env.Widgets.TrayIcons.empty());
  EXPECT_NE(SharedTrayHandler(), nullptr);
  b->Free();
  EXPECT_EQ(SharedTrayHandler(), nullptr);
  new TShellTrayIcon(&env.App);
  EXPECT_NE(SharedTrayHandler(), nullptr);
}

}  // namespace
