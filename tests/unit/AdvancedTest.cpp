// The advanced settings: their values beside the panel's (old files, damaged values), the window's
// checks and its one save, the memory areas against the host's calls and privileges, the programs
// left alone, and what the main window does with them (hotkey, interval, notice, tray figure).
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "app/Brisko.h"
#include "app/Trimming.h"
#include "app/uAdvanced.h"
#include "app/uMain.h"
#include "platform/WindowsNumbers.h"

namespace {

using platform::TAreaSupport;
using platform::TMemoryArea;
using platform::TRootKey;

// Packed as RegisterHotKey and PressHotKey expect: modifiers in the high word, the key code in the
// low one.
constexpr uint32_t CtrlAltM = (HotKeyModifier::Ctrl | HotKeyModifier::Alt) << 16 | 'M';

class AdvancedTest : public ::testing::Test {
protected:
  TTestApplication Env;
  TFakeRegistry& Registry = Env.Host.Registry;
  TFakeProcesses& Processes = Env.Host.Processes;

  // Opens the settings key afresh on each call, creating it when absent.
  std::unique_ptr<platform::IRegistryKey> Key() { return Registry.CreateKey(TRootKey::CurrentUser, SettingsKey); }
  // Counts the "trim <pid>" entries the fake processes logged, one per working set emptied.
  int Trims() const {
    return static_cast<int>(std::count_if(Processes.Events.begin(), Processes.Events.end(),
                                          [](const std::string& e) { return e.starts_with("trim"); }));
  }
  // The settings are stored before the program starts so it reads them at start; advancing 1200 ms
  // of manual time lets its start-up timers fire.
  void Start(const TAdvancedSettings& settings) {
    WriteAdvancedSettings(*Key(), settings);
    StartBrisko();
    Env.Widgets.Advance(1200);
  }
};

TEST_F(AdvancedTest, OldFilesGiveTheDefaultsAndDamagedValuesAreBounded) {
  // A key holding only an unknown value reads as all defaults.
  Registry.SetDWord(TRootKey::CurrentUser, SettingsKey, "Depth", 512);
  EXPECT_EQ(ReadAdvancedSettings(*Key()), TAdvancedSettings{});
  // Every bit set is expected to be cut to the known areas, and an interval of 100000 to
  // MaxTrimInterval.
  Registry.SetDWord(TRootKey::CurrentUser, SettingsKey, "Areas", 0xFFFFFFFF);
  Registry.SetDWord(TRootKey::CurrentUser, SettingsKey, "Interval", 100000);
  Key()->WriteString("Notify", "yes");  // another type: the default
  // Entries are expected to lose their surrounding spaces and empty ones to be dropped, while an
  // inner space is kept.
  Key()->WriteString("Exclude", " game.exe ;;a b.exe;");
  const TAdvancedSettings s = ReadAdvancedSettings(*Key());
  EXPECT_EQ(s.Areas, AllMemoryAreas);
  EXPECT_EQ(s.Interval, MaxTrimInterval);
  EXPECT_FALSE(s.Notify);
  EXPECT_EQ(s.Exclude, (std::vector<std::string>{"game.exe", "a b.exe"}));

  // A value for every field, so the round trip checks each one.
  TAdvancedSettings all{5, {"x.exe", "y.exe"}, true, CtrlAltM, true, true, 30};
  WriteAdvancedSettings(*Key(), all);
  EXPECT_EQ(ReadAdvancedSettings(*Key()), all);
  // The fake fails the write of this one value name, and the write is expected to throw naming it.
  Registry.FailingWrites.insert("Hotkey");
  std::string error;
  try {
    WriteAdvancedSettings(*Key(), all);
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Failed to set data for 'Hotkey'");
  EXPECT_EQ(HotkeyText(CtrlAltM), "Ctrl+Alt+M");
  // VkF1 + 4 is the F5 key.
  EXPECT_EQ(HotkeyText(HotKeyModifier::Shift << 16 | (VkF1 + 4)), "Shift+F5");
}

TEST_F(AdvancedTest, TheWindowFitsItsControlsAndGreysWhatTheSystemLacks) {
  Processes.Support[TMemoryArea::StandbyList] = TAreaSupport::WindowsOnly;
  Processes.Support[TMemoryArea::CombinedPages] = TAreaSupport::NeedsNewerSystem;
  // A non-empty NoHotKeys makes the desktop refuse hotkeys, and its text is expected as the hotkey
  // control's hint.
  Env.Widgets.NoHotKeys = "此桌面（offscreen）不提供全局热键";
  TfrmAdvanced form(nullptr, {}, [](uint32_t) { return true; });
  const TRect client{0, 0, form.ClientWidth(), form.ClientHeight()};
  std::vector<TControl*> top;
  for (TControl* c : form.Controls()) top.push_back(c);
  // Each top-level control must lie inside the client area and overlap no other; the strict
  // comparisons let edges touch.
  for (size_t i = 0; i < top.size(); ++i) {
    const TRect r = top[i]->BoundsRect();
    EXPECT_TRUE(r.Left >= client.Left && r.Top >= client.Top && r.Right <= client.Right && r.Bottom <= client.Bottom)
        << top[i]->Name();
    for (size_t j = i + 1; j < top.size(); ++j) {
      const TRect o = top[j]->BoundsRect();
      EXPECT_FALSE(r.Left < o.Right && o.Left < r.Right && r.Top < o.Bottom && o.Top < r.Bottom) << top[i]->Name() << " " << top[j]->Name();
    }
  }
  EXPECT_FALSE(form.chkAreas[3]->Enabled());
  EXPECT_EQ(form.chkAreas[3]->Hint(), "Linux 无此项");
  EXPECT_EQ(form.chkAreas[5]->Hint(), "需要 Windows 10 或更高版本");
  EXPECT_TRUE(form.chkAreas[1]->Enabled());
  EXPECT_FALSE(form.hkQuick->Enabled());
  EXPECT_EQ(form.hkQuick->Hint(), Env.Widgets.NoHotKeys);
}

TEST_F(AdvancedTest, OkChecksTheEntriesTakesTheHotkeyAndStoresOneRecord) {
  bool free = false;
  // The availability check accepts a hotkey only once free is set, or the empty hotkey 0.
  TfrmAdvanced form(nullptr, {}, [&](uint32_t hotkey) { return free || hotkey == 0; });
  // The duplicate and the spaces around it are expected to merge into two entries.
  form.edtProgram->UserEdited("game.exe; game.exe ;tool");
  form.btnAdd->Click();
  EXPECT_EQ(form.lstExclude->Items(), (std::vector<std::string>{"game.exe", "tool"}));
  form.lstExclude->UserSelected(0);
  form.btnDelete->Click();
  EXPECT_EQ(form.lstExclude->Items(), std::vector<std::string>{"tool"});

  form.chkAreas[0]->SetChecked(false);
  form.btnOk->Click();  // no area
  form.chkAreas[0]->SetChecked(true);
  form.chkInterval->SetChecked(true);
  form.edtInterval->UserEdited("1441");
  form.btnOk->Click();  // out of range
  form.edtInterval->UserEdited("15");
  form.hkQuick->UserChanged(CtrlAltM);
  form.btnOk->Click();  // taken
  // Each of the three refused OKs shows a box, stores nothing and leaves the modal result at 0.
  ASSERT_EQ(Env.Widgets.MessageBoxes.size(), 3u);
  EXPECT_EQ(Env.Widgets.MessageBoxes[2].Text, "热键 Ctrl+Alt+M 已被其他程序占用，请换一个。");
  EXPECT_EQ(Registry.Find(TRootKey::CurrentUser, SettingsKey), nullptr);
  EXPECT_EQ(form.ModalResult(), 0);

  free = true;
  form.btnOk->Click();
  EXPECT_EQ(Env.Widgets.MessageBoxes.back().Text, "设置成功！");
  EXPECT_EQ(form.ModalResult(), IdOk);
  const TAdvancedSettings stored = ReadAdvancedSettings(*Key());
  EXPECT_EQ(stored.Exclude, std::vector<std::string>{"tool"});
  EXPECT_EQ(stored.Interval, 15u);
  EXPECT_EQ(stored.Hotkey, CtrlAltM);
}

TEST_F(AdvancedTest, AreasAreAskedOnlyWithTheirPrivilegeAndWhereTheSystemHasThem) {
  Processes.Support[TMemoryArea::CombinedPages] = TAreaSupport::NeedsNewerSystem;
  Processes.MissingPrivileges = {"SeProfileSingleProcessPrivilege"};
  // Bit 1 chooses the working sets, as the later call with 2 alone shows; of the other bits, one
  // area lacks system support and one its privilege.
  const uint32_t areas = 1 | 2 | 8 | 32;
  const TQuickTrimResult result = TrimChosenMemory(areas, {});
  // Three trims, one for each of the fake's three default processes.
  EXPECT_EQ(Trims(), 3);
  EXPECT_NE(std::find(Processes.Events.begin(), Processes.Events.end(), "area 2"), Processes.Events.end());
  EXPECT_EQ(std::count_if(Processes.Events.begin(), Processes.Events.end(), [](auto& e) { return e.starts_with("area"); }), 1);
  // The system answers success without the privilege; the trim says so for that area alone.
  EXPECT_EQ(result.AreasWithoutRights, std::vector<std::string>{"待机列表"});
  // 5 << 20 bytes is reported as 5MB, followed by the areas that lacked rights.
  EXPECT_EQ(FreedText(0, 5 << 20, result), "释放 5MB，权限不足：待机列表");

  Processes.Events.clear();
  TrimChosenMemory(2, {});
  EXPECT_EQ(Trims(), 0);  // the working sets were not chosen
}

TEST_F(AdvancedTest, ExcludedProgramsAndTheProgramInFrontKeepTheirMemory) {
  Processes.Processes = {{4, true, 0, "System"}, {108, true, 0, "game.exe"}, {2000, true, 0, "editor"}, {2100, true, 0, "tool"}};
  // game.exe is excluded by name and pid 2000 is given as the program in front, so only pids 4 and
  // 2100 are trimmed.
  TrimAllWorkingSets(nullptr, {}, {{"game.exe"}, 2000});
  EXPECT_EQ(Processes.Processes[0].Trims, 1);
  EXPECT_EQ(Processes.Processes[1].Trims, 0);
  EXPECT_EQ(Processes.Processes[2].Trims, 0);
  EXPECT_EQ(Processes.Processes[3].Trims, 1);
}

TEST_F(AdvancedTest, TheMainWindowTrimsOnTheHotkeyAndTheIntervalAndSaysWhatItFreed) {
  Processes.Processes = {{4}, {2000, true, 0, "front"}};
  Env.Widgets.ForegroundProcess = 2000;
  Start({1, {}, true, CtrlAltM, true, true, 2});
  // The press posts the hotkey message; advancing 1100 ms delivers it and lets the trim run.
  ASSERT_TRUE(Env.Widgets.PressHotKey(HotKeyModifier::Ctrl | HotKeyModifier::Alt, 'M'));
  Env.Widgets.Advance(1100);
  EXPECT_EQ(Processes.Processes[0].Trims, 1);
  EXPECT_EQ(Processes.Processes[1].Trims, 0);  // in front
  const TNotifyIconData& icon = Env.Widgets.TrayIcons.begin()->second.Data;
  // The tray balloon is expected to carry the same text as the second status panel.
  EXPECT_EQ(icon.Balloon, frmMain->StatusBar->Panels()[1].Text);
  EXPECT_EQ(frmMain->TextTrayIcon->Text(), std::to_string(frmMain->GetMemoryLoadPercent()));
  // The stored interval of 2 brings a second trim after two minutes of manual time.
  Env.Widgets.Advance(2 * 60000);
  EXPECT_EQ(Processes.Processes[0].Trims, 2);
}

TEST_F(AdvancedTest, AHotkeyTakenSinceItWasStoredIsSaid) {
  // Another program holds the stored hotkey, so registering it at start fails and the status bar
  // says so.
  Env.Widgets.TakenHotKeys = {CtrlAltM};
  Start({1, {}, false, CtrlAltM, false, false, 0});
  EXPECT_EQ(frmMain->StatusBar->Panels()[1].Text, "热键 Ctrl+Alt+M 已被其他程序占用");
  EXPECT_TRUE(Env.Widgets.HotKeys.empty());
}

}  // namespace
