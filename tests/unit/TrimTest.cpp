// The trims driven headless against the fake processes: the quick trim's steps and list, the deep
// trim's blocks, gauge and question, the automatic check's thresholds, the restoring step after an
// error, re-entry through the message pump, and what the status bar reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PerfBlockBuilder.h"
#include "TestApplication.h"
#include "app/Brisko.h"
#include "app/TrimCommand.h"
#include "app/defrag.h"
#include "app/uMain.h"
#include "measure/CpuUsage.h"
#include "platform/WindowsNumbers.h"

namespace {

class TrimTest : public ::testing::Test {
protected:
  TTestApplication Env;
  TFakeProcesses& Processes = Env.Host.Processes;

  // Each test starts the program and lets 1200 ms of widget time pass before it acts.
  void SetUp() override {
    StartBrisko();
    Env.Widgets.Advance(1200);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : Env.Widgets.MessageBoxes) out.push_back(m.Text);
    return out;
  }
  // The state every trim must return to, whatever its outcome: gauge hidden, automatic timer on,
  // both buttons enabled and the default cursor.
  bool Restored() const {
    return !frmMain->GaugeProgress->Visible() && frmMain->timerAuto->Enabled() && frmMain->btnQuick->Enabled() &&
           frmMain->btnDepth->Enabled() && Screen->Cursor() == TCursor::Default;
  }
  // The second status-bar panel carries each trim's result text.
  std::string ResultPanel() const { return frmMain->StatusBar->Panels()[1].Text; }
};

// Process 108 cannot be opened, so it gets only "open 108" with no trim or close. The other two
// each free 50 MB, giving "释放 100MB". The requested rights change once MajorVersion is 6.
TEST_F(TrimTest, QuickTrimOpensEveryProcessWithTheTwoRightsItNeedsAndRestoresAfterASecond) {
  Processes.Processes[1].Openable = false;
  Processes.OnEmptyWorkingSet = [this] { Env.Host.System.FreePhys += 50ull << 20; };
  bool gaugeFullDuringPause = false;
  const size_t sleepsBefore = Env.Host.System.Sleeps.size();
  frmMain->btnQuick->UserClicked();
  EXPECT_EQ(Processes.Events, (std::vector<std::string>{"privilege SeDebugPrivilege", "open 4", "trim 4", "close 4", "open 108",
                                                        "open 2000", "trim 2000", "close 2000"}));
  EXPECT_EQ(Processes.LastAccess, 0x0100u | 0x0400u);  // the fake system is Windows XP: no limited right
  // The pause after the trim adds up to exactly 1000 ms of sleeps.
  EXPECT_EQ(Env.Host.System.SleptSince(sleepsBefore), 1000u);
  gaugeFullDuringPause = frmMain->GaugeProgress->Progress() == frmMain->GaugeProgress->MaxValue();
  EXPECT_TRUE(gaugeFullDuringPause);
  EXPECT_TRUE(Restored());
  EXPECT_EQ(ResultPanel(), "释放 100MB");
  // One begin and one end per trim, so the pair stays balanced.
  EXPECT_EQ(Processes.Begun, 1);
  EXPECT_EQ(Processes.Ended, 1);
  EXPECT_TRUE(Messages().empty());
  Env.Host.System.Version.MajorVersion = 6;
  frmMain->btnQuick->UserClicked();
  EXPECT_EQ(Processes.LastAccess, 0x0100u | 0x1000u);
}

// All 300 processes are trimmed in list order, ending with pid 1200. The list buffer is read at
// 1024 bytes, then at 2048.
TEST_F(TrimTest, ThreeHundredProcessesAreAllTrimmedInTheirOrder) {
  Processes.Processes.clear();
  for (uint32_t pid = 1; pid <= 300; ++pid) Processes.Processes.push_back({pid * 4});
  frmMain->btnQuick->UserClicked();
  for (const auto& p : Processes.Processes) EXPECT_EQ(p.Trims, 1) << p.Pid;
  EXPECT_EQ(Processes.EnumBufferBytes, (std::vector<uint32_t>{1024, 2048}));
  EXPECT_EQ(Processes.Events[1], "open 4");
  EXPECT_EQ(Processes.Events.back(), "close 1200");
}

// A failed process list still takes the privilege step and the full one-second pause before
// restoring.
TEST_F(TrimTest, AnUnreadableListTrimsNothingButTheGaugeStillFillsForASecond) {
  Processes.EnumFails = true;
  const size_t sleepsBefore = Env.Host.System.Sleeps.size();
  frmMain->btnQuick->UserClicked();
  EXPECT_EQ(Processes.Events, std::vector<std::string>{"privilege SeDebugPrivilege"});
  EXPECT_EQ(Env.Host.System.SleptSince(sleepsBefore), 1000u);
  EXPECT_TRUE(Restored());
}

// On the 9x platform no process is touched; with chkClip set, only the clipboard is emptied,
// followed by the pause.
TEST_F(TrimTest, TheNineXFamilyOnlyEmptiesTheClipboardAndPauses) {
  Env.Host.System.Version.PlatformId = platform::PlatformWin32Windows;
  frmMain->chkClip->SetChecked(true);
  const size_t sleepsBefore = Env.Host.System.Sleeps.size();
  frmMain->btnQuick->UserClicked();
  EXPECT_TRUE(Processes.Events.empty());
  EXPECT_EQ(Env.Host.Clipboard.Emptied, 1);
  EXPECT_EQ(Env.Host.System.SleptSince(sleepsBefore), 1000u);
}

// The clipboard error is shown with OK and an error icon, only after the window is restored.
// Neither trim goes further: no process is opened and no block is committed.
TEST_F(TrimTest, AClipboardThatCannotBeOpenedStopsTheTrimAndIsReportedAfterRestoring) {
  frmMain->chkClip->SetChecked(true);
  Env.Host.Clipboard.Openable = false;
  bool restoredBeforeTheBox = false;
  Env.Widgets.WhileMessageBoxOpen = [&] { restoredBeforeTheBox = Restored(); };
  frmMain->btnQuick->UserClicked();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Cannot open clipboard."});
  EXPECT_EQ(Env.Widgets.MessageBoxes[0].Flags, MbOk | MbIconError);
  EXPECT_TRUE(restoredBeforeTheBox);
  EXPECT_TRUE(Processes.Events.empty());
  Env.Widgets.WhileMessageBoxOpen = nullptr;
  frmMain->btnDepth->UserClicked();
  EXPECT_EQ(Messages().back(), "Cannot open clipboard.");
  EXPECT_EQ(Processes.Committed, 0);
  EXPECT_TRUE(Restored());
}

// Without the privilege, the automatic check reclaims once, silently, and may never ask for a
// password; it only writes "权限不足". A user's quick trim may ask. Over two user trims, a single
// information box explains how to run with more rights.
TEST_F(TrimTest, MissingRightsAreReportedAndExplainedOnceToTheUserNeverToTheAutomaticCheck) {
  Processes.PrivilegeHeld = false;
  Env.Host.System.SetMemoryMB(1000, 50);  // 5 % free, below the recommended 10 %
  frmMain->chkCpu->SetChecked(false);
  Env.Host.System.FreePhys = 0;
  Env.Widgets.Advance(100000);  // the automatic check trims, silently, and never asks for a password
  EXPECT_EQ(Processes.Reclaims, 1);
  EXPECT_FALSE(Processes.MayAsk);
  EXPECT_EQ(ResultPanel(), "权限不足");
  EXPECT_TRUE(Messages().empty());
  frmMain->btnQuick->UserClicked();
  EXPECT_TRUE(Processes.MayAsk);
  frmMain->btnQuick->UserClicked();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("以管理员身份运行"), std::string::npos);
  EXPECT_EQ(Env.Widgets.MessageBoxes[0].Flags, MbOk | MbIconInformation);
}

// Depth 1 uses one block; depth 2048 on 2048 MB uses 1024. Each block counts one gauge step at
// commit and one at release, hence twice the blocks.
TEST_F(TrimTest, DeepTrimAsksThenCommitsAndReleasesEveryBlockWithTheGaugeRunningTwiceTheBlocks) {
  struct TCase {
    int Depth, Blocks;
  };
  for (const TCase c : {TCase{1, 1}, TCase{2048, 1024}}) {
    SCOPED_TRACE(c.Depth);
    Env.Host.System.SetMemoryMB(2048, 1024);
    frmMain->GetMemoryLoadPercent();  // as a tick does: the slider's maximum is the physical memory
    frmMain->trackDepth->SetPosition(c.Depth);
    // The counters are reset so each case counts only its own blocks.
    Processes.Committed = Processes.Released = 0;
    std::vector<int> gaugeAtCommit;
    Processes.OnCommit = [&] { gaugeAtCommit.push_back(frmMain->GaugeProgress->Progress()); };
    frmMain->btnDepth->UserClicked();
    const auto& box = Env.Widgets.MessageBoxes.back();
    EXPECT_EQ(box.Text, "确定进行'深度整理'吗?");
    EXPECT_EQ(box.Caption, "Brisko内存整理 4.0");
    EXPECT_EQ(box.Flags, MbOkCancel | MbIconQuestion);
    EXPECT_EQ(Processes.Committed, c.Blocks);
    EXPECT_EQ(Processes.Released, c.Blocks);
    EXPECT_TRUE(Processes.HeldBlocks.empty());
    EXPECT_EQ(frmMain->GaugeProgress->MaxValue(), 2 * c.Blocks);
    EXPECT_EQ(frmMain->GaugeProgress->Progress(), 2 * c.Blocks);
    EXPECT_EQ(gaugeAtCommit.front(), 0);  // a second deep trim starts from an empty gauge
    EXPECT_FALSE(DeepTrimBusy);
    EXPECT_TRUE(Restored());
  }
}

// Cancelling the question leaves everything as it was: no clipboard emptying, no block, no trim
// begun, the default cursor and the timer still on.
TEST_F(TrimTest, CancelChangesNothing) {
  frmMain->chkClip->SetChecked(true);
  Env.Widgets.Answers.push_back(IdCancel);
  frmMain->btnDepth->UserClicked();
  EXPECT_EQ(Env.Host.Clipboard.Emptied, 0);
  EXPECT_EQ(Processes.Committed, 0);
  EXPECT_EQ(Processes.Begun, 0);
  EXPECT_EQ(Env.Widgets.Cursors.back(), TCursor::Default);
  EXPECT_TRUE(frmMain->timerAuto->Enabled());
}

// Only 40 of the 100 blocks can be committed. All 40 are released without error, and the gauge
// ends at 80, two steps per block.
TEST_F(TrimTest, ABlockTheSystemCannotSupplyEndsTheDeepTrimWithEveryHeldBlockReleased) {
  frmMain->trackDepth->SetPosition(100);
  Processes.BlocksAvailable = 40;
  frmMain->btnDepth->UserClicked();
  EXPECT_EQ(Processes.Committed, 40);
  EXPECT_EQ(Processes.Released, 40);
  EXPECT_EQ(Processes.BadReleases, 0);
  EXPECT_FALSE(DeepTrimBusy);
  EXPECT_EQ(frmMain->GaugeProgress->Progress(), 80);
  EXPECT_TRUE(Restored());
}

// The 2000 ms advance inside the deep trim lets the sampling timer tick. The nested quick trim
// runs to completion, while the nested deep trim returns at once. Begun equals Ended afterwards.
TEST_F(TrimTest, TheDeepTrimStaysLiveAndTheTrayQuickTrimRunsInsideIt) {
  frmMain->trackDepth->SetPosition(30);
  int ticks = 0, nested = 0;
  frmMain->timerShow->OnTimer = [&](TObject*) { ++ticks; };
  // A step after the tenth block: time passes, and the user asks for a quick trim and a second deep trim.
  Processes.OnCommit = [&] {
    if (Processes.Committed != 10) return;
    Env.Widgets.Advance(2000);
    frmMain->btnQuickClick(nullptr);
    ++nested;
    frmMain->btnDepthClick(nullptr);  // returns at once: a deep trim is under way
  };
  frmMain->btnDepth->UserClicked();
  EXPECT_GE(ticks, 2);
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(Processes.Committed, 30);
  EXPECT_EQ(Processes.Released, 30);
  EXPECT_EQ(Processes.Begun, Processes.Ended);
  EXPECT_TRUE(Restored());
}

// Exit pressed at the fifth commit lets the sixth, already in hand, finish. Nothing is committed
// after it, and all six are released before the program ends.
TEST_F(TrimTest, ExitDuringADeepTrimEndsTheProgramOnceTheBlocksAreReleased) {
  frmMain->trackDepth->SetPosition(20);
  Processes.OnCommit = [&] {
    if (Processes.Committed == 5) frmMain->btnExit->UserClicked();
  };
  frmMain->btnDepth->UserClicked();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Processes.Committed, 6);  // the block in hand at the exit, and none after it
  EXPECT_EQ(Processes.Released, 6);
  EXPECT_TRUE(Processes.HeldBlocks.empty());
}

TEST_F(TrimTest, TheQuickTrimKeepsTheWindowLiveAndExitEndsItAfterTheProcessInHand) {
  // Every sleep passes widget time, so timers can fire during the pause.
  Env.Host.System.OnSleep = [this](uint32_t ms) { Env.Widgets.Pass(ms); };
  int ticks = 0, trims = 0;
  frmMain->timerShow->OnTimer = [&](TObject*) { ++ticks; };
  // A second quick trim asked for between two processes is the one under way.
  Processes.OnEmptyWorkingSet = [&] {
    // A quick trim asked for while one is under way adds no extra trims: each of the three
    // processes is trimmed once.
    if (++trims == 1) frmMain->btnQuickClick(nullptr);
  };
  const size_t sleepsBefore = Env.Host.System.Sleeps.size();
  frmMain->btnQuick->UserClicked();
  EXPECT_EQ(trims, 3);   // each of the three processes once
  EXPECT_GE(ticks, 1);   // sampling ticked during the full gauge's second
  EXPECT_EQ(Env.Host.System.SleptSince(sleepsBefore), 1000u);
  // The one-second pause is made of sleeps of at most 40 ms each, which keeps the window
  // responsive.
  for (size_t i = sleepsBefore; i < Env.Host.System.Sleeps.size(); ++i) EXPECT_LE(Env.Host.System.Sleeps[i], 40u);

  Processes.Events.clear();
  // Exit during the first process ends the trim after that process, with no pause, and still
  // restores the window.
  Processes.OnEmptyWorkingSet = [] { frmMain->btnExit->UserClicked(); };
  const size_t sleepsAtExit = Env.Host.System.Sleeps.size();
  frmMain->btnQuick->UserClicked();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Processes.Events, (std::vector<std::string>{"privilege SeDebugPrivilege", "open 4", "trim 4", "close 4"}));
  EXPECT_EQ(Env.Host.System.Sleeps.size(), sleepsAtExit);  // no pause
  EXPECT_TRUE(Restored());
}

// Both thresholds are strict: free memory must be below 25 % and processor use above 25 %. For
// example, 245 of 1024 MB is 24 % and triggers a trim, while 256 MB is exactly 25 % and does not.
TEST_F(TrimTest, TheAutomaticCheckTrimsBelowTheFreeThresholdWhenTheProcessorIsBusier) {
  struct TCase {
    bool MemoryOn, CpuOn;
    int FreeMB;  // of 1024: 256 MB is 25 % free, 245 MB 24 %
    int64_t IdlePerSecond;  // in 100 ns units: 7500000 is 25 % busy, 5000000 is 50 %
    bool Trims;
  };
  const TCase cases[] = {
      {false, false, 100, 0, false},         // the memory condition off: never
      {true, false, 256, 0, false},          // free equal to the threshold: no trim
      {true, false, 245, 0, true},           // one percent lower
      {true, true, 245, 7500000, false},     // busy equal to the threshold: no trim
      {true, true, 245, 5000000, true},      // busier
  };
  frmMain->trackMemory->SetPosition(25);
  frmMain->trackCpu->SetPosition(25);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.FreeMB) + " MB free, idle " + std::to_string(c.IdlePerSecond));
    frmMain->chkMemory->SetChecked(c.MemoryOn);
    frmMain->chkCpu->SetChecked(c.CpuOn);
    Env.Host.System.SetMemoryMB(1024, c.FreeMB);
    // The counter's previous sample, and the one the check takes a second later.
    Env.Host.Registry.PerfBlock = ProcessorBlock({2024, 1, 1, 0, 0, 0, 0}, {0}).Bytes;
    // TakeCpuSample records the first block, so the check's own sample has one to compare against.
    TakeCpuSample();
    Env.Host.Registry.PerfBlock = ProcessorBlock({2024, 1, 1, 0, 0, 1, 0}, {c.IdlePerSecond}).Bytes;
    Processes.Events.clear();
    frmMain->timerAutoTimer(nullptr);
    EXPECT_EQ(!Processes.Events.empty(), c.Trims);
    // Whatever the outcome, the sampling timer is on again after the check.
    EXPECT_TRUE(frmMain->timerShow->Enabled());
  }
}

// With no processor block, the check shows the error only after sampling has restarted, and no
// process is touched.
TEST_F(TrimTest, AnErrorInTheAutomaticCheckRestartsSamplingBeforeTheErrorBox) {
  Env.Host.System.SetMemoryMB(1000, 50);
  Env.Host.Registry.PerfBlock.clear();  // the processor sample fails
  bool samplingRestarted = false;
  Env.Widgets.WhileMessageBoxOpen = [&] { samplingRestarted = frmMain->timerShow->Enabled(); };
  Env.Widgets.Advance(100000);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Unable to locate the \"Processor\" performance object."});
  EXPECT_TRUE(samplingRestarted);
  EXPECT_TRUE(Processes.Events.empty());
}

// The command line's trim: its one line and its exit status for each outcome; failures on err.
TEST_F(TrimTest, TheCommandLineTrimPrintsOneLineAndAnswersItsStatus) {
  // An existing file opened for reading makes writing the result line fail.
  const std::string readOnly = testing::TempDir() + "brisko-trim-read-only";
  std::fclose(std::fopen(readOnly.c_str(), "w"));
  std::string error;
  const auto run = [&](int& status, bool writable = true) {
    std::FILE* out = writable ? std::tmpfile() : std::fopen(readOnly.c_str(), "r");
    std::FILE* err = std::tmpfile();
    status = RunTrimCommand(out, err, false);
    // Only the first line of each stream is kept, and the stream is closed after it is read.
    const auto text = [](std::FILE* file) {
      char line[512] = {};
      std::rewind(file);
      if (!std::fgets(line, sizeof line, file)) line[0] = 0;
      std::fclose(file);
      return std::string(line);
    };
    error = text(err);
    return text(out);
  };
  Processes.OnEmptyWorkingSet = [&] { Env.Host.System.FreePhys += 10ull << 20; };
  int status = -1;
  // Three processes freeing 10 MB each give 30 MB and status 0.
  EXPECT_EQ(run(status), "释放 30MB\n") << "three processes, 10 MB each";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Processes.Begun, Processes.Ended);

  Processes.PrivilegeHeld = false;
  // Missing rights still print the amount freed, followed by the rights notice, with status 2 and
  // one reclaim.
  EXPECT_EQ(run(status).rfind("释放 30MB（权限不足：", 0), 0u);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(Processes.Reclaims, 1);

  // No helper could raise: what was done, and the helper that would do more.
  Processes.Advice = platform::TRightsAdvice::PrivilegedHelper;
  Processes.Reclaimable = true;
  // With a helper advised and reclaim available, the line says what was done and names the helper
  // that would do more.
  EXPECT_NE(run(status).find("只整理了本程序自己的内存，并请本用户的内存控制组回收了内存；整理其他程序需要特权助手程序 "
                             "/usr/libexec/brisko/brisko-helper"),
            std::string::npos);

  // If the line cannot be written, nothing counts as success: status 1 and a message on err.
  EXPECT_EQ(run(status, false), "");  // the line cannot be written: no success
  EXPECT_EQ(status, 1);
  EXPECT_EQ(error.rfind("brisko: 无法写出结果", 0), 0u) << error;

  // With no readable memory figure, only the err line appears, with status 1.
  Env.Host.System.FreePhys = 0;
  Processes.OnEmptyWorkingSet = nullptr;
  EXPECT_EQ(run(status), "");
  EXPECT_EQ(error, "brisko: 无法读取内存状态\n");
  EXPECT_EQ(status, 1);

  Processes.EnumFails = true;
  EXPECT_EQ(run(status), "");
  EXPECT_EQ(error, "brisko: 无法读取进程列表\n");
  EXPECT_EQ(status, 1);
  // Even when the list cannot be read, every begun trim is ended.
  EXPECT_EQ(Processes.Begun, Processes.Ended);
  std::remove(readOnly.c_str());
}

}  // namespace
