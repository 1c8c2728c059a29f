// The trim history window: its layout table, the chart and the texts.
#include "app/uHistory.h"

#include <algorithm>
#include <array>

#include "platform/WindowsNumbers.h"

namespace {

// The chart picture's size in pixels. The constructor gives imgChart this size, and DrawChart
// fills and scales within it.
constexpr int ChartWidth = 441, ChartHeight = 121;
// Blue bars show what a trim freed and red bars show what came back, matching the chart group's
// caption.
constexpr TColor FreedColor = RGB(0, 160, 255), CameBackColor = RGB(255, 64, 64);
// RecordLine indexes this by the record's kind cast to size_t, so the captions' order must follow
// the kind's values.
constexpr std::array<const char*, 6> KindCaptions = {"快速整理", "深度整理", "自动整理", "定时整理", "热键整理", "命令行整理"};

}  // namespace

// Builds the row from the time, kind caption and freed size. It then adds either a no-follow-up
// ending or the seconds followed, the size read back and the baseline. A Time shorter than 16
// characters is shown unchanged.
std::string RecordLine(const TTrimRecord& r) {
  // "2026-12-13T11:20:05+08:00" shows as "12-13 11:20".
  const std::string when = r.Time.size() >= 16 ? r.Time.substr(5, 5) + " " + r.Time.substr(11, 5) : r.Time;
  std::string line = when + " " + KindCaptions[static_cast<size_t>(r.Kind)] + " 释放 " + SizeText(r.FreedMB);
  // A record without CameBackMB was never followed, so nothing about reading back is known.
  if (!r.CameBackMB) return line + "，未跟踪";
  // A missing FollowedSeconds counts as the full FollowSeconds window, and a missing baseline
  // shows as 0.
  line += "，" + std::to_string(r.FollowedSeconds.value_or(FollowSeconds)) + "秒内读回 " + SizeText(*r.CameBackMB) +
          "（平常 " + SizeText(r.BaselineMB.value_or(0)) + "）";
  // Fewer seconds than FollowSeconds means a later trim closed this follow-up early.
  if (r.FollowedSeconds && *r.FollowedSeconds < FollowSeconds) line += "，下次整理提前结束跟踪";
  return line;
}

// The note about the lengthened wait appears only while the back-off factor is above 1.
std::string WaitText(const TTrimBackOff& backOff) {
  const std::string wait = "自动整理的等待：" + std::to_string(backOff.AutoWaitSeconds()) + " 秒";
  return backOff.Factor() > 1 ? wait + "（整理后释放的内存很快被读回，已延长）" : wait;
}

// The records are taken as oldest first: the list walks them from the end, and the chart takes
// their tail.
TfrmHistory::TfrmHistory(TComponent* owner, const std::vector<TTrimRecord>& records, const TTrimBackOff& backOff,
                         bool following)
    : TForm(owner) {
  SetName("frmHistory");
  SetCaption("整理记录");
  SetBorderStyle(TFormBorderStyle::Single);
  SetBorderIcons(BorderIcon::SystemMenu);
  SetPosition(TPosition::MainFormCenter);
  SetClientSize(473, 401);
  SetFont({"宋体", 12, false, clBlack});
  SetColor(clBtnFace);
  groupChart = Add<TGroupBox>("groupChart", this, 8, 8, 457, 145, "最近的整理：释放（蓝）与1分钟内读回（红）");
  imgChart = Add<TImage>("imgChart", groupChart, 8, 16, ChartWidth, ChartHeight);
  groupList = Add<TGroupBox>("groupList", this, 8, 160, 457, 161, "整理记录（最新的在前）");
  lstRecords = Add<TListBox>("lstRecords", groupList, 8, 16, 441, 137);
  // The verdict is judged over all the records given, not only the ones the list shows.
  lblVerdict = Add<TLabel>("lblVerdict", this, 12, 330, 449, 12, TrimVerdict(records));
  lblWait = Add<TLabel>("lblWait", this, 12, 350, 449, 12, WaitText(backOff));
  btnClose = Add<TButton>("btnClose", this, 390, 368, 75, 25, "关闭");
  // Auto-size is turned off so both labels keep their fixed 449-pixel width.
  for (TLabel* label : {lblVerdict, lblWait}) label->SetAutoSize(false);
  lstRecords->SetItemHeight(15);
  // While a follow-up runs, the newest trim has no record yet, so a note row stands first.
  if (following) lstRecords->AddItem("最近一次整理正在跟踪中，1分钟后记下读回的内存");
  // With 80 records only the newest 50 are listed; with none, only the note appears, if there is
  // one.
  const size_t shown = std::min(records.size(), HistoryListTrims);
  for (auto r = records.rbegin(); r != records.rbegin() + static_cast<std::ptrdiff_t>(shown); ++r) lstRecords->AddItem(RecordLine(*r));
  btnClose->SetDefault(true);
  btnClose->SetCancel(true);
  btnClose->OnClick = [this](TObject*) { SetModalResult(IdOk); };
  // The chart is drawn once here, from the records passed in.
  DrawChart(records);
  EndCreate();
}

void TfrmHistory::DrawChart(const std::vector<TTrimRecord>& records) {
  gfx::Canvas& canvas = imgChart->Canvas();
  canvas.Brush = {clBlack, gfx::TBrushStyle::Solid};
  canvas.FillRect({0, 0, ChartWidth, ChartHeight});
  const size_t count = std::min(records.size(), HistoryChartTrims);
  // With no records, count is 0 and first equals end, so no bars are drawn and only the scale of 1
  // is written.
  const auto first = records.end() - static_cast<std::ptrdiff_t>(count);
  // Starting at 1 keeps height() from dividing by zero.
  uint64_t top = 1;
  for (auto r = first; r != records.end(); ++r) top = std::max({top, r->FreedMB, r->CameBackMB.value_or(0)});
  // A pair of bars a trim, oldest on the left, scaled to the largest figure.
  const int slot = ChartWidth / static_cast<int>(HistoryChartTrims), bar = slot / 2 - 2, base = ChartHeight - 1;
  // slot = 441 / 20 = 22 and bar = 9, so the blue bar spans x..x+9 and the red one x+10..x+19. The
  // twentieth pair ends at 439, inside 441.
  int x = 2;
  for (auto r = first; r != records.end(); ++r, x += slot) {
    // Bars scale to 117 pixels. For example, with top 312 a 250 MB figure gives 250 * 117 / 312 =
    // 93.
    const auto height = [&](uint64_t mb) { return static_cast<int>(mb * (ChartHeight - 4) / top); };
    canvas.Brush = {FreedColor, gfx::TBrushStyle::Solid};
    canvas.FillRect({x, base - height(r->FreedMB), x + bar, base});
    canvas.Brush = {CameBackColor, gfx::TBrushStyle::Solid};
    // A missing read-back gets zero height, so only the blue bar shows.
    canvas.FillRect({x + bar + 1, base - height(r->CameBackMB.value_or(0)), x + 2 * bar + 1, base});
  }
  // The scale: the largest figure at the top.
  canvas.Font = {"宋体", 12, false, clSilver};
  // A clear brush keeps the text from painting a box over the black background.
  canvas.Brush.Style = gfx::TBrushStyle::Clear;
  canvas.TextOut(ChartWidth - canvas.TextWidth(SizeText(top)) - 2, 2, SizeText(top));
  // Marks the picture as changed so it is repainted.
  imgChart->Changed();
}
