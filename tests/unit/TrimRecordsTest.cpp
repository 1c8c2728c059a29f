// Trims that prove what they did, headless: a record's figures from counter readings and its
// baseline, a trim during the follow-up, the automatic trims' back-off, the history file's rotation
// and a damaged one set aside, and the history window's sentence.
#include <gtest/gtest.h>

#include "TestApplication.h"
#include "app/Brisko.h"
#include "app/TrimFollowUp.h"
#include "app/Trimming.h"
#include "app/uHistory.h"
#include "app/uMain.h"

namespace {

using platform::TMemoryCounters;

// Counters at a time (seconds) with page totals, 4 KiB pages: 256 pages a megabyte.
TMemoryCounters At(uint64_t seconds, uint64_t cameBackMB, uint64_t stallMs = 0) {
  return {cameBackMB * 256, 0, true, stallMs * 1000, seconds * 1000, 4096};
}

TTrimRecord Record(TTrimKind kind, uint64_t freed, std::optional<uint64_t> cameBack = {}, std::optional<uint64_t> usual = {}) {
  TTrimRecord record;
  record.Time = "2026-12-13T10:00:00+08:00";
  record.Kind = kind;
  record.FreedMB = freed;
  record.CameBackMB = cameBack;
  record.BaselineMB = usual;
  return record;
}

TEST(TrimFollowUp, FiguresComeFromTheReadingsWithTheBaselineScaledToTheTimeFollowed) {
  TTrimRecord record;
  // 30 s before the trim 15 MB came back (30 MB a minute); after it 200 MB within the minute.
  FillFollowedFigures(record, At(70, 100, 1000), At(100, 115, 1300), At(101, 115, 1300), At(161, 315, 2500));
  EXPECT_EQ(record.CameBackMB, 200u);
  EXPECT_EQ(record.BaselineMB, 30u);
  EXPECT_EQ(record.StallMs, 1200 - 600);
  EXPECT_EQ(record.FollowedSeconds, 60u);
  // Without the system's stall figures there is no stall; without an earlier reading, the average
  // since the system started.
  TMemoryCounters noStall = At(661, 300);
  noStall.HasStall = false;
  FillFollowedFigures(record, {}, At(600, 100), At(601, 100), noStall);
  EXPECT_FALSE(record.StallMs);
  EXPECT_EQ(record.BaselineMB, 10u);
}

TEST(TrimFollowUp, AnotherTrimClosesTheFollowedRecordAtThatMoment) {
  TTrimFollowUp followUp;
  for (uint64_t s = 0; s <= 100; s += 10) followUp.Sample(At(s, s / 10));
  EXPECT_FALSE(followUp.TrimStarting(At(100, 10)));
  followUp.TrimEnded(Record(TTrimKind::Auto, 50), At(101, 10));
  const auto closed = followUp.TrimStarting(At(131, 40));
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->FollowedSeconds, 30u);
  EXPECT_EQ(closed->CameBackMB, 30u);
  EXPECT_EQ(closed->BaselineMB, 3u);  // 1 MB every 10 s over the last minute
  EXPECT_FALSE(followUp.Following());
}

TEST(TrimFollowUp, AutomaticTrimsBackOffWhileWhatTheyFreeComesBack) {
  TTrimBackOff backOff;
  const auto judge = [&](TTrimKind kind, uint64_t freed, uint64_t cameBack, uint64_t usual) {
    backOff.Judge(Record(kind, freed, cameBack, usual));
    return backOff.AutoWaitSeconds();
  };
  EXPECT_EQ(judge(TTrimKind::Auto, 100, 70, 10), 200u);  // 60 of 100 came back beyond the usual
  EXPECT_EQ(judge(TTrimKind::Interval, 100, 90, 0), 400u);
  EXPECT_EQ(judge(TTrimKind::Quick, 100, 100, 0), 400u);  // the user's own trims do not count
  EXPECT_EQ(backOff.IntervalMinutes(15), 60u);
  for (int k = 0; k < 8; ++k) judge(TTrimKind::Auto, 100, 100, 0);
  EXPECT_EQ(backOff.AutoWaitSeconds(), MaxBackOffSeconds);
  EXPECT_EQ(judge(TTrimKind::Auto, 100, 40, 0), AutoTrimSeconds);  // it stayed out
}

TEST(TrimHistory, KeepsTheLastThousandAndSetsADamagedFileAside) {
  TFakeHost host;
  TTrimRecord record = Record(TTrimKind::Command, 12);
  record.Trimmed = 3;
  record.Refused = 1;
  ASSERT_TRUE(AppendTrimRecord(record));
  EXPECT_EQ(host.StateFiles.Files[TrimHistoryName], std::string(TrimHistoryHeader) + "\n2026-12-13T10:00:00+08:00,command,12,,,,3,1,0,,\n");
  for (uint64_t k = 1; k <= MaxTrimRecords; ++k) {
    record.FreedMB = k;
    record.CameBackMB = k / 2;
    record.StallMs = -static_cast<int64_t>(k);
    AppendTrimRecord(record);
  }
  std::vector<TTrimRecord> records = LoadTrimHistory();
  ASSERT_EQ(records.size(), MaxTrimRecords);
  EXPECT_EQ(records.front().FreedMB, 1u);  // the first record (12) dropped
  EXPECT_EQ(records.back(), record);

  const std::string damaged = std::string(TrimHistoryHeader) + "\n2026-12-13T10:00:00+08:00,quick,1,2\n";
  host.StateFiles.Files[TrimHistoryName] = damaged;
  EXPECT_TRUE(LoadTrimHistory().empty());
  EXPECT_EQ(host.StateFiles.Files["trims.csv.damaged"], damaged);
  EXPECT_TRUE(ParseTrimRecord("2026-12-13T10:00:00+08:00,auto,1,2,3,-4,5,6,7", record));  // the nine columns
  for (const char* line : {"2026-12-13 10:00,quick,1,,,,1,0,0", "2026-12-13T10:00:00,fast,1,,,,1,0,0",
                           "2026-12-13T10:00:00,quick,-1,,,,1,0,0", "2026-12-13T10:00:00,quick,1,,,,1,0,0,"})
    EXPECT_FALSE(ParseTrimRecord(line, record)) << line;
}

TEST(TrimHistory, TheWindowSaysWhetherTrimmingHelps) {
  std::vector<TTrimRecord> records;
  EXPECT_EQ(TrimVerdict(records), "还没有整理记录。");
  for (int k = 0; k < 12; ++k) records.push_back(Record(TTrimKind::Auto, 215, 180, 10));
  EXPECT_EQ(TrimVerdict(records), "最近10次整理共释放 2.1GB，其中 1.7GB 在1分钟内被读回，整理帮助不大。");
  records.back().CameBackMB = 0;
  records.back().FollowedSeconds = 41;
  EXPECT_EQ(RecordLine(records.back()), "12-13 10:00 自动整理 释放 215MB，41秒内读回 0MB（平常 10MB），下次整理提前结束跟踪");
}

TEST(GentleTrim, StepsStopWhenMemoryIsBackOrTasksWaitForIt) {
  TFakeHost host;
  host.Processes.Gentle = platform::TGentleMode::ReclaimSteps;
  host.System.SetMemoryMB(1000, 50);
  host.System.Counters = At(100, 0, 0);
  host.Processes.OnReclaimStep = [&] {
    host.System.Memory.AvailPhys += 10ull << 20;
    host.System.Counters.UptimeMs += 100;
    return true;
  };
  TGentleState state;
  GentleTrim(10, state, {});
  EXPECT_EQ(host.Processes.Events, std::vector<std::string>(5, "reclaim 10"));  // 50 MB to 100 MB, 1 % a step
  host.Processes.Events.clear();
  host.System.SetMemoryMB(1000, 50);
  host.Processes.OnReclaimStep = [&] {
    host.System.Counters.StallMicroseconds += 20000;  // tasks waited 20 ms in a step
    return true;
  };
  GentleTrim(10, state, {});
  EXPECT_EQ(host.Processes.Events.size(), 1u);
}

TEST(GentleTrim, OneProcessAtATimeIdleOnesAndLargeOnesFirstUntilMemoryIsBack) {
  TFakeHost host;
  host.System.SetMemoryMB(1000, 50);
  host.Processes.Processes = {{4, true, 0, "", 10, 5}, {108, true, 0, "", 300, 7}, {2000, true, 0, "", 200, 9}, {2100, true, 0, "game", 900, 1}};
  host.Processes.OnEmptyWorkingSet = [&] { host.System.Memory.AvailPhys += 40ull << 20; };
  TGentleState state;
  TTrimCounts counts = GentleTrim(10, state, {{"game"}, 0});
  EXPECT_EQ(host.Processes.Processes[1].Trims, 1);  // the largest, then free memory is 90 MB
  EXPECT_EQ(host.Processes.Processes[2].Trims, 1);  // then 130 MB: back above 10 %
  EXPECT_EQ(host.Processes.Processes[0].Trims + host.Processes.Processes[3].Trims, 0);
  EXPECT_EQ(counts.Trimmed, 2u);
  EXPECT_EQ(counts.Skipped, 1u);
  // The next run: process 4 used no processor time since, 108 did.
  host.System.SetMemoryMB(1000, 50);
  host.Processes.Processes[1].ProcessorTime = 8;
  GentleTrim(10, state, {});
  EXPECT_EQ(host.Processes.Processes[2].Trims, 2);  // idle, the larger
  EXPECT_EQ(host.Processes.Processes[0].Trims, 1);  // idle
  EXPECT_EQ(host.Processes.Processes[1].Trims, 1);
}

class TrimFollowTest : public ::testing::Test {
protected:
  TTestApplication Env;
  void Start() {
    StartBrisko();
    Env.Widgets.Advance(1200);
  }
  std::vector<TTrimRecord> Records() { return LoadTrimHistory(); }
};

TEST_F(TrimFollowTest, EveryTrimOfTheWindowIsRecordedAMinuteAfterItEnds) {
  Env.Host.System.Counters = At(1000, 0);
  Start();
  frmMain->btnQuickClick(nullptr);
  Env.Widgets.Advance(30000);
  Env.Host.System.Counters = At(1031, 100);
  frmMain->btnQuickClick(nullptr);  // closes the first at 30 s
  ASSERT_EQ(Records().size(), 1u);
  EXPECT_EQ(Records()[0].Kind, TTrimKind::Quick);
  EXPECT_LT(*Records()[0].FollowedSeconds, FollowSeconds);
  Env.Host.System.Counters = At(1093, 150);
  Env.Widgets.Advance(61000);
  ASSERT_EQ(Records().size(), 2u);
  EXPECT_EQ(Records()[1].CameBackMB, 50u);
}

}  // namespace
