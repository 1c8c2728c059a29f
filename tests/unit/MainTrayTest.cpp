// The main window in the notification area, headless: a "/LOAD" start reached through the icon, the
// show/hide toggle and its check mark, minimising into the notification area, and the menu's quick
// trim and exit.
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "app/Brisko.h"
#include "app/uMain.h"
#include "platform/WindowsNumbers.h"

namespace {

using namespace TrayMessage;

// Each test starts with a fresh fake environment. Start passes the arguments and then advances the
// manual clock by 1200 ms, which is when the splash timer falls due, so every test begins after
// the splash.
class MainTrayTest : public ::testing::Test {
protected:
  TTestApplication Env;
  void Start(std::vector<std::string> args) {
    Env.Host.System.Args = std::move(args);
    StartBrisko();
    Env.Widgets.Advance(1200);
  }
  // A press followed by a release counts as one click. The tests show that each click flips the
  // window's visibility.
  void Click() {
    Env.Widgets.TrayMouse(LButtonDown);
    Env.Widgets.TrayMouse(LButtonUp);
  }
  // Reads the first registered tray icon, so at least one icon must exist. The first test checks
  // the count before calling this.
  const TNotifyIconData& Icon() const { return Env.Widgets.TrayIcons.begin()->second.Data; }
};

TEST_F(MainTrayTest, ALoadStartIsReachedThroughTheIconWhoseClicksToggleTheWindow) {
  Start({"/LOAD"});
  EXPECT_FALSE(frmMain->Visible());
  ASSERT_EQ(Env.Widgets.TrayIcons.size(), 1u);
  EXPECT_EQ(Icon().Tip, "Brisko内存整理 4.0");
  EXPECT_FALSE(Env.Widgets.TrayIcons.begin()->second.Icon.Empty());
  EXPECT_TRUE(frmMain->m_ShowMain->Checked());  // on although hidden
  Click();
  EXPECT_TRUE(frmMain->Visible());
  EXPECT_TRUE(frmMain->m_ShowMain->Checked());
  Click();
  EXPECT_FALSE(frmMain->Visible());
  EXPECT_FALSE(frmMain->m_ShowMain->Checked());
}

TEST_F(MainTrayTest, MinimisingHidesTheWindowIntoTheNotificationArea) {
  Start({});
  // A minimise system command. UserWindowMessage returning true means the form handled the message
  // itself instead of minimising normally.
  TMessage minimize{WindowMessage::SysCommand, WindowMessage::ScMinimize};
  EXPECT_TRUE(frmMain->UserWindowMessage(minimize));
  EXPECT_FALSE(frmMain->Visible());
  EXPECT_FALSE(frmMain->m_ShowMain->Checked());
  Click();
  EXPECT_TRUE(frmMain->Visible());
}

TEST_F(MainTrayTest, TheMenuTrimsWhileTheWindowIsHiddenAndExitsWithoutAQuestion) {
  Start({"/LOAD"});
  // The fake menu gives these answers in turn, one per popup: entry 0 (quick trim) on the first
  // right-click and entry 6 (exit) on the second.
  Env.Widgets.MenuAnswers = {0, 6};
  const size_t sleepsBefore = Env.Host.System.Sleeps.size();
  Env.Widgets.TrayMouse(RButtonDown);
  const auto& entries = Env.Widgets.Menus.at(0).Entries;
  ASSERT_EQ(entries.size(), 7u);
  EXPECT_EQ(entries[0].Caption, "快速整理");
  EXPECT_TRUE(entries[1].Separator);
  EXPECT_EQ(entries[2].Caption, "显示/隐藏主窗口(&M)");
  EXPECT_TRUE(entries[2].Checked);
  EXPECT_EQ(entries[3].Caption, "高级设置(&A)...");
  EXPECT_EQ(entries[4].Caption, "整理记录(&H)...");
  EXPECT_TRUE(entries[5].Separator);
  EXPECT_EQ(entries[6].Caption, "退出(&X)");
  EXPECT_FALSE(Env.Host.Processes.Events.empty());  // a whole quick trim ran
  // The sleeps recorded since the count taken before the menu opened add up to 1000 ms on the fake
  // clock.
  EXPECT_EQ(Env.Host.System.SleptSince(sleepsBefore), 1000u);
  Env.Widgets.TrayMouse(RButtonDown);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(Env.Widgets.MessageBoxes.empty());
}

TEST_F(MainTrayTest, WithoutANotificationAreaALoadStartShowsTheWindow) {
  // With no notification area, a hidden "/LOAD" start would leave the window unreachable, so the
  // window is shown instead.
  Env.Widgets.HasNotifyArea = false;
  Start({"/LOAD"});
  EXPECT_TRUE(frmMain->Visible());
}

}  // namespace
