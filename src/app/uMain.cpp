// The main window's layout, read as a table (name, parent, left, top, width, height, caption), and
// its frame handlers: creation, show, first activation, help and exit.
#include "app/uMain.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/Sampling.h"
#include "app/Trimming.h"
#include "app/defrag.h"
#include "app/fMessageBox.h"
#include "app/uAdvanced.h"
#include "app/uHistory.h"
#include "app/uInfo.h"
#include "platform/Host.h"
#include "platform/Resources.h"
#include "sysinfo/UCpu.h"
#include "base/SysUtils.h"
#include "platform/WindowsNumbers.h"

// Set by the constructor; cleared by the destructor only while it still points at this window.
TfrmMain* frmMain = nullptr;

namespace {

// The read-outs are children of the form, not of goupMemInfo, so these are form coordinates. Left
// 92 is 84 pixels into the group, which starts at 8.
constexpr int ReadOutLeft = 92, ReadOutWidth = 60;

// "宋体" 12 px is the window's font; the labels' headings differ only in colour.
gfx::TFontSpec WindowFont(TColor color = clBlack) { return {"宋体", 12, false, color}; }

void StyleMemoryGauge(TGauge* gauge) {
  gauge->SetForeColor(clBlue);
  gauge->SetBackColor(clRed);
  gauge->SetColor(clSilver);
}

// Makes an edit read as plain text on the window: read-only, borderless and in the parent's
// colour.
void StyleReadOut(TEdit* edit) {
  edit->SetReadOnly(true);
  edit->SetBorderStyle(TBorderStyle::None);
  edit->SetParentColor(true);
}

}  // namespace

// frmMain is set before anything is built. The handlers are bound only after BuildLayout, because
// each lambda reaches controls that BuildLayout makes.
TfrmMain::TfrmMain(TComponent* owner) : TForm(owner) {
  frmMain = this;
  SetName("frmMain");
  SetCaption("内存优化");
  SetBorderStyle(TFormBorderStyle::Single);
  SetBorderIcons(BorderIcon::SystemMenu | BorderIcon::Minimize);
  SetPosition(TPosition::ScreenCenter);
  SetClientSize(497, 412);
  SetFont(WindowFont());
  SetColor(clBtnFace);
  BuildLayout();
  BindHandlers();
  EndCreate();
}

// The settings panel is made last and covers the charts and the memory table while it is shown.
void TfrmMain::BuildLayout() {
  groupCpuShow  = Add<TGroupBox>("groupCpuShow", this, 8, 8, 97, 121, "CPU使用");
  imgCpuShow    = Add<TImage>("imgCpuShow", groupCpuShow, 8, 12, 81, 105);
  groupCpuChart = Add<TGroupBox>("groupCpuChart", this, 112, 8, 289, 121, "CPU使用纪录");
  imgCpuChart   = Add<TImage>("imgCpuChart", groupCpuChart, 8, 16, 273, 100);
  groupMemChart = Add<TGroupBox>("groupMemChart", this, 8, 136, 97, 121, "内存使用");
  imgMemChart   = Add<TImage>("imgMemChart", groupMemChart, 8, 12, 81, 105);
  groupMemShow  = Add<TGroupBox>("groupMemShow", this, 112, 136, 289, 121, "内存使用纪录");
  imgMemShow    = Add<TImage>("imgMemShow", groupMemShow, 8, 16, 273, 100);
  BuildMemoryTable();
  BuildButtons();
  BuildStatusBar();
  BuildSettingsPanel();

  // timerShow samples once a second. timerAuto's first interval of 100000 ms is replaced by
  // ApplyWaits once the back-off and advanced settings are applied.
  timerShow = new TTimer(this);
  timerShow->SetName("timerShow");
  timerShow->SetInterval(1000);
  timerAuto = new TTimer(this);
  timerAuto->SetName("timerAuto");
  timerAuto->SetInterval(100000);
  timerInterval = new TTimer(this);
  timerInterval->SetName("timerInterval");
  // The interval timer stays off until ApplyAdvancedSettings finds a nonzero interval.
  timerInterval->SetEnabled(false);
  timerFollow = new TTimer(this);
  timerFollow->SetName("timerFollow");
  timerFollow->SetInterval(FollowSeconds * 1000);
  // timerFollow is one-shot: TrimEnded starts it and timerFollowTimer stops it.
  timerFollow->SetEnabled(false);
  BuildTray();

  // The keyboard's order, which is not the order the controls were made in.
  int order = 0;
  // Tab order follows this list, from 0 for btnQuick to 10 for PanelSet.
  for (TControl* c : std::initializer_list<TControl*>{btnQuick, btnDepth, btnSet, btnHelp, edtPhicsData, edtVirtuData,
                                                      edtPageData, btnInfo, btnSysInfo, btnExit, PanelSet})
    c->SetTabOrder(order++);
}

void TfrmMain::BuildMemoryTable() {
  goupMemInfo  = Add<TGroupBox>("goupMemInfo", this, 8, 264, 393, 121);
  Label1       = Add<TLabel>("Label1", goupMemInfo, 24, 20, 0, 0, "类别");
  Label2       = Add<TLabel>("Label2", goupMemInfo, 96, 20, 0, 0, "数值");
  Label3       = Add<TLabel>("Label3", goupMemInfo, 248, 20, 0, 0, "比例");
  lblPhics     = Add<TLabel>("lblPhics", goupMemInfo, 8, 48, 81, 12, "可用物理内存");
  lblVirtu     = Add<TLabel>("lblVirtu", goupMemInfo, 8, 72, 0, 0, "可用虚拟内存");
  lblPage      = Add<TLabel>("lblPage", goupMemInfo, 8, 96, 0, 0, "可用的交换区");
  // The read-outs reach from just after the row headings to the gauges, wide enough for 9999999MB.
  edtPhicsData = Add<TEdit>("edtPhicsData", this, ReadOutLeft, 312, ReadOutWidth, 20);
  // Each read-out sits on its label's row in form coordinates: 336 = 264 + 72 and 360 = 264 + 96.
  edtVirtuData = Add<TEdit>("edtVirtuData", this, ReadOutLeft, 336, ReadOutWidth, 17);
  edtPageData  = Add<TEdit>("edtPageData", this, ReadOutLeft, 360, ReadOutWidth, 17);
  GaugePhyics  = Add<TGauge>("GaugePhyics", goupMemInfo, 144, 48, 241, 16);
  GaugeVirtu   = Add<TGauge>("GaugeVirtu", goupMemInfo, 144, 72, 241, 16);
  GaugePage    = Add<TGauge>("GaugePage", goupMemInfo, 144, 96, 241, 16);

  // The three column headings keep the window font and differ only in colour.
  for (TLabel* heading : {Label1, Label2, Label3}) heading->SetFont(WindowFont(clNavy));
  lblPhics->SetAutoSize(false);
  for (TEdit* readOut : {edtPhicsData, edtVirtuData, edtPageData}) StyleReadOut(readOut);
  for (TGauge* gauge : {GaugePhyics, GaugeVirtu, GaugePage}) StyleMemoryGauge(gauge);
}

void TfrmMain::BuildButtons() {
  btnQuick   = Add<TButton>("btnQuick", this, 412, 12, 75, 25, "快速整理");
  btnDepth   = Add<TButton>("btnDepth", this, 412, 48, 75, 25, "深度整理");
  btnSysInfo = Add<TButton>("btnSysInfo", this, 412, 101, 75, 25, "系统信息");
  btnInfo    = Add<TButton>("btnInfo", this, 412, 138, 75, 25, "性能信息");
  btnSet     = Add<TButton>("btnSet", this, 412, 199, 75, 25, "设置");
  btnHelp    = Add<TButton>("btnHelp", this, 412, 236, 75, 25, "帮助");
  btnExit    = Add<TButton>("btnExit", this, 412, 237, 75, 25, "退出");
  // btnHelp is hidden but still gets a tab position and a click handler.
  btnHelp->SetVisible(false);
}

void TfrmMain::BuildSettingsPanel() {
  // The panel starts hidden and is shown only by btnSetClick.
  PanelSet      = Add<TPanel>("PanelSet", this, 8, 6, 393, 379);
  lblZL         = Add<TLabel>("lblZL", PanelSet, 16, 12, 73, 17, "深度整理时，");
  lblDepth      = Add<TLabel>("lblDepth", PanelSet, 88, 12, 225, 12, "整理全部内存空间，释放尽可能多的内存");
  trackDepth    = Add<TTrackBar>("trackDepth", PanelSet, 8, 30, 369, 33);
  chkMemory     = Add<TCheckBox>("chkMemory", PanelSet, 16, 70, 129, 17, "当可用物理内存小于");
  lblMem        = Add<TLabel>("lblMem", PanelSet, 152, 70, 33, 17, "10%");
  lblMZ         = Add<TLabel>("lblMZ", PanelSet, 184, 70, 201, 12, "自动进行内存整理");
  trackMemory   = Add<TTrackBar>("trackMemory", PanelSet, 8, 92, 369, 33);
  chkCpu        = Add<TCheckBox>("chkCpu", PanelSet, 16, 130, 137, 17, "当可用cpu使用率小于");
  lblCpu        = Add<TLabel>("lblCpu", PanelSet, 152, 130, 33, 17, "10%");
  lblZ          = Add<TLabel>("lblZ", PanelSet, 184, 130, 201, 12, "不进行内存整理");
  trackCpu      = Add<TTrackBar>("trackCpu", PanelSet, 8, 160, 369, 33);
  groupOption   = Add<TGroupBox>("groupOption", PanelSet, 16, 208, 353, 121, "选项");
  chkAutoRun    = Add<TCheckBox>("chkAutoRun", groupOption, 16, 16, 257, 16, "系统启动时，自动启动该程序");
  chkClip       = Add<TCheckBox>("chkClip", groupOption, 16, 40, 225, 16, "整理内存自动清空Windows粘贴板内容");
  chkAutoScale  = Add<TCheckBox>("chkAutoScale", groupOption, 16, 64, 225, 16, "启动时自动缩小为任务栏小图标");
  chkTrayShow   = Add<TCheckBox>("chkTrayShow", groupOption, 16, 88, 185, 16, "运行时任务栏显示动态图标为");
  comboTrayShow = Add<TComboBox>("comboTrayShow", groupOption, 192, 88, 121, 20);
  btnSuggest    = Add<TButton>("btnSuggest", PanelSet, 32, 336, 75, 25, "推荐");
  btnSure       = Add<TButton>("btnSure", PanelSet, 160, 336, 75, 25, "确定");
  btnReturn     = Add<TButton>("btnReturn", PanelSet, 280, 336, 75, 25, "返回");

  PanelSet->SetBorderStyle(TBorderStyle::Single);
  PanelSet->SetVisible(false);
  for (TLabel* label : {lblZL, lblDepth, lblMem, lblMZ, lblCpu, lblZ}) label->SetAutoSize(false);
  // trackDepth's maximum is not set here; GetMemoryLoadPercent and UpdateMemoryInfo set it to the
  // physical memory in MB.
  trackDepth->SetMin(1);
  trackDepth->SetFrequency(10);
  trackDepth->SetPosition(1);
  // Both thresholds start at 10, matching the "10%" captions made above.
  for (TTrackBar* track : {trackMemory, trackCpu}) {
    track->SetMax(50);
    track->SetPosition(10);
  }
  chkMemory->SetChecked(true);
  chkCpu->SetChecked(true);
  chkTrayShow->SetChecked(true);
  // These hidden controls are still saved by PanelSettings and loaded by ShowSettings.
  chkAutoScale->SetVisible(false);
  chkTrayShow->SetVisible(false);
  comboTrayShow->SetItems({"可用物理内存百分比", "CPU使用百分比", "可用交换区百分比", "可用虚拟内存百分比"});
  comboTrayShow->SetItemIndex(1);
  comboTrayShow->SetVisible(false);
}

void TfrmMain::BuildStatusBar() {
  // Panel 0 holds the CPU frequency written in FormCreate. Panel 1 holds trim results and hotkey
  // messages.
  StatusBar = Add<TMyStatusBar>("StatusBar", this, 0, 393, 497, 19);
  StatusBar->SetPanels({{"CPU频率:", 380, true}, {"", 342, false}});
  GaugeProgress = Add<TGauge>("GaugeProgress", StatusBar, 384, 2, 113, 16);
  // The progress gauge is shown only while a trim runs.
  GaugeProgress->SetVisible(false);
  GaugeProgress->SetColor(clActiveCaption);
  GaugeProgress->SetForeColor(clNavy);
  GaugeProgress->SetFont({"Tahoma", 11, false, clNavy});
}

void TfrmMain::BuildTray() {
  popTray = new TPopupMenu(this);
  popTray->SetName("popTray");
  // Creates a menu item owned by the form and appends it, so the menu follows the order of these
  // calls.
  const auto item = [this](const char* name, const char* caption) {
    auto* menuItem = new TMenuItem(this);
    menuItem->SetName(name);
    menuItem->SetCaption(caption);
    popTray->Add(menuItem);
    return menuItem;
  };
  N1 = item("N1", "快速整理");
  N3 = item("N3", "-");
  m_ShowMain = item("m_ShowMain", "显示/隐藏主窗口(&M)");
  m_ShowMain->SetChecked(true);
  m_Advanced = item("m_Advanced", "高级设置(&A)...");
  m_History = item("m_History", "整理记录(&H)...");
  N2 = item("N2", "-");
  m_Exit = item("m_Exit", "退出(&X)");

  // In the order a window description sets them: the stored icon goes into the notification area
  // first, and the font that follows replaces it with the drawn picture (the background icon alone,
  // since the window never writes a text).
  TextTrayIcon = new TTextTrayIcon(this);
  TextTrayIcon->SetName("TextTrayIcon");
  TIcon stored;
  stored.LoadFromIco(platform::FindResource("TRAYICON"));
  TextTrayIcon->SetIcon(stored);
  TextTrayIcon->SetIconVisible(true);
  TextTrayIcon->SetPopupMenu(popTray);
  TextTrayIcon->SetMinimizeToTray(true);
  TextTrayIcon->BackgroundIcon().LoadFromIco(platform::FindResource("MAINICON"));
  TextTrayIcon->SetFont({"Microsoft Sans Serif", 10, false, clRed});
  TextTrayIcon->SetBorder(false);
}

void TfrmMain::BindHandlers() {
  // The quick-trim button and the N1 tray item share one handler; the tray icon's click toggles
  // the window like m_ShowMain.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  btnExit->OnClick = [this](TObject* s) { btnExitClick(s); };
  btnHelp->OnClick = [this](TObject* s) { btnHelpClick(s); };
  btnInfo->OnClick = [this](TObject* s) { btnInfoClick(s); };
  btnSysInfo->OnClick = [this](TObject* s) { btnSysInfoClick(s); };
  btnQuick->OnClick = [this](TObject* s) { btnQuickClick(s); };
  btnDepth->OnClick = [this](TObject* s) { btnDepthClick(s); };
  timerAuto->OnTimer = [this](TObject* s) { timerAutoTimer(s); };
  btnSet->OnClick = [this](TObject* s) { btnSetClick(s); };
  btnReturn->OnClick = [this](TObject* s) { btnReturnClick(s); };
  btnSuggest->OnClick = [this](TObject* s) { btnSuggestClick(s); };
  btnSure->OnClick = [this](TObject* s) { btnSureClick(s); };
  trackDepth->OnChange = [this](TObject* s) { trackDepthChange(s); };
  trackMemory->OnChange = [this](TObject* s) { trackMemoryChange(s); };
  trackCpu->OnChange = [this](TObject* s) { trackCpuChange(s); };
  timerShow->OnTimer = [this](TObject* s) { timerShowTimer(s); };
  N1->OnClick = [this](TObject* s) { btnQuickClick(s); };
  m_ShowMain->OnClick = [this](TObject* s) { m_ShowMainClick(s); };
  m_Exit->OnClick = [this](TObject* s) { m_ExitClick(s); };
  m_Advanced->OnClick = [this](TObject* s) { m_AdvancedClick(s); };
  m_History->OnClick = [this](TObject* s) { m_HistoryClick(s); };
  timerInterval->OnTimer = [this](TObject* s) { timerIntervalTimer(s); };
  timerFollow->OnTimer = [this](TObject* s) { timerFollowTimer(s); };
  TextTrayIcon->OnClick = [this](TObject* s) { m_ShowMainClick(s); };
  TextTrayIcon->OnMinimizeToTray = [this](TObject* s) { textTrayIconMinimizeToTray(s); };
}

TfrmMain::~TfrmMain() {
  // Hotkey id 1 is released only when one is held.
  if (FHotkey) Application->WidgetSet().UnregisterHotKey(*FHotkeyWindow, 1);
  // A trim still followed is kept with what the time it had shows.
  if (FFollowUp.Following()) AppendTrimRecord(*FFollowUp.Close(platform::Host().System->ReadMemoryCounters()));
  // Windows made later (the information windows) read the main window through this.
  if (frmMain == this) frmMain = nullptr;
}

// GetMemoryLoadPercent sets trackDepth's maximum to the physical memory before LoadSettings runs.
// This matters because trackDepthChange and ApplySuggestedSettings both read that maximum.
void TfrmMain::FormCreate(TObject*) {
  SetIcon(Application->Icon());
  SetCaption(Application->Title());
  TextTrayIcon->SetHint(Application->Title());
  CpuHistory.Reset();
  MemHistory.Reset();
  DrawChartGrid(imgCpuChart);
  DrawChartGrid(imgMemShow);
  DrawMeterBackground(imgMemChart);
  DrawMeterBackground(imgCpuShow);
  GetMemoryLoadPercent();
  // A settings error is shown, and start-up goes on: the clock is measured all the same.
  try {
    LoadSettings();
  } catch (const std::exception& error) {
    Application->HandleException(error);
  }
  // The automatic trims wait as long as the history says they should.
  for (const TTrimRecord& record : LoadTrimHistory()) FBackOff.Judge(record);
  // The message window must exist before LoadAdvancedSettings, because TakeHotkey registers the
  // hotkey against it.
  FHotkeyWindow = Application->WidgetSet().CreateMessageWindow(
      [this](uint32_t msg, uintptr_t wParam, intptr_t lParam) { HotkeyWindowProc(msg, wParam, lParam); });
  LoadAdvancedSettings();
  // The measured clock is rounded up, so 2394.6 shows as 2395MHz.
  StatusBar->SetPanelText(0, "CPU频率: " + std::to_string(static_cast<long long>(std::ceil(MeasureCpuMhz()))) + "MHz");
}

void TfrmMain::FormShow(TObject*) {
  if (Application->Minimized()) Application->Restore();
}

void TfrmMain::FormActivate(TObject*) {
  Screen->SetCursor(TCursor::Default);
  // The handler removes itself, so the cursor reset happens on the first activation only.
  OnActivate = nullptr;
}

void TfrmMain::btnExitClick(TObject*) { Close(); }

void TfrmMain::btnHelpClick(TObject*) {
  // The current folder's copy first (a program run where it was built), then the installed one.
  platform::IShell& shell = *platform::Host().Shell;
  if (!shell.OpenDocument("open", "Help.htm")) shell.OpenDocument("open", shell.InstalledDocument("Help.htm"));
}

// The information windows -----------------------------------------------------------------------

void TfrmMain::btnInfoClick(TObject*) {
  // The info window gets trackDepth's maximum, which is the physical memory in MB, and the current
  // free-memory text.
  auto* form = new TInfoForm(this, {std::to_string(trackDepth->Max()) + "MB", edtPhicsData->Text()});
  form->ShowModal();
  form->Release();
}

void TfrmMain::btnSysInfoClick(TObject*) {
  // A fresh window each time, freed once its modal loop (and every handler) has ended.
  auto* form = new TCpuForm(this);
  form->ShowModal();
  form->Release();
}

void TfrmMain::m_HistoryClick(TObject*) {
  // The history is read again each time it opens. Following() tells the window to put the note row
  // first.
  auto* form = new TfrmHistory(this, LoadTrimHistory(), FBackOff, FFollowUp.Following());
  form->ShowModal();
  form->Release();
}

// The notification icon ------------------------------------------------------------------------

void TfrmMain::m_ShowMainClick(TObject*) {
  SetVisible(!Visible());
  // A window shown again from a minimized state is also restored to its normal size.
  if (Visible()) SetWindowState(TWindowState::Normal);
  m_ShowMain->SetChecked(Visible());
}

void TfrmMain::textTrayIconMinimizeToTray(TObject*) {
  SetVisible(false);
  m_ShowMain->SetChecked(Visible());
}

void TfrmMain::m_ExitClick(TObject*) { Close(); }

void TfrmMain::m_AdvancedClick(TObject*) {
  // The settings window claims hotkeys through TakeHotkey while it is open; afterwards the stored
  // settings are loaded again.
  auto* form = new TfrmAdvanced(this, FAdvanced, [this](uint32_t hotkey) { return TakeHotkey(hotkey); });
  form->ShowModal();
  form->Release();
  // What is stored takes effect, also the hotkey after a cancelled window or a failed save.
  LoadAdvancedSettings();
}

// Trimming ------------------------------------------------------------------------------------

namespace {

// Runs a trim's restoring step whether or not the trim ended in an error.
template <class F>
class TFinally {
public:
  explicit TFinally(F f) : FRestore(std::move(f)) {}
  // The callable runs when the object leaves its scope, including when an exception unwinds it.
  // Copying is deleted, so it runs exactly once.
  ~TFinally() { FRestore(); }
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;

private:
  F FRestore;
};

// What the window does between two steps of a trim, so that it never holds the window's thread long:
// the pending messages (paints, sampling ticks, the tray) are handled; false once the program closes.
bool StayLive() {
  Application->ProcessMessages();
  return !Application->Terminated();
}

// Sleeps in slices of at most 40 ms with the window live between them; a closing program does not
// wait for the rest.
void LiveSleep(uint32_t milliseconds) {
  // For example, 1000 ms is 25 slices of 40 ms, and 100 ms is 40, 40 and 20. Messages are handled
  // before each slice.
  constexpr uint32_t Slice = 40;
  for (uint32_t slept = 0; slept < milliseconds && StayLive(); slept += Slice)
    platform::Host().System->Sleep(std::min(Slice, milliseconds - slept));
}

}  // namespace

void TfrmMain::btnQuickClick(TObject*) { QuickTrim(TTrimKind::Quick); }

void TfrmMain::QuickTrim(TTrimKind kind) {
  // The window stays live during a trim: a quick trim asked for meanwhile is this one.
  if (FQuickTrimming) return;
  // Automatic and interval trims neither count as asked for nor bring the rights advice.
  const bool askedByUser = kind != TTrimKind::Auto && kind != TTrimKind::Interval;
  FQuickTrimming = true;
  // Declared first so it is destroyed last: a quick trim asked for while the advice box is open is
  // also ignored.
  const TFinally trimmed([this] { FQuickTrimming = false; });
  TQuickTrimResult result;
  {
    const TTrimScope scope(askedByUser);
    TrimStarting();
    const uint64_t freeBefore = platform::Host().System->FreePhysicalMemory();
    // Declared after scope, so the cursor, gauge and timerAuto are restored before scope ends.
    // Both are restored before the advice below.
    const TFinally restore([this] {
      timerAuto->SetEnabled(true);
      GaugeProgress->Hide();
      Screen->SetCursor(TCursor::Default);
    });
    Screen->SetCursor(TCursor::HourGlass);
    GaugeProgress->Show();
    // timerAuto is off while StayLive handles messages, so its tick cannot start a trim during
    // this one.
    timerAuto->SetEnabled(false);
    if (chkClip->Checked()) EmptyClipboard();
    // The gentle path is taken only for automatic trims with the setting on and a gentle mode that
    // is not None; only its counts are kept.
    const bool gentle = kind == TTrimKind::Auto && FAdvanced.Gentle &&
                        platform::Host().Processes->GentleMode() != platform::TGentleMode::None;
    if (gentle) result.Counts = GentleTrim(trackMemory->Position(), FGentle, TrimExclusions(), StayLive);
    else result = TrimChosenMemory(FAdvanced.Areas, TrimExclusions(), StayLive);
    // Pending messages are handled before the free memory is read again.
    Application->ProcessMessages();
    TrimEnded(kind, ShowTrimResult(freeBefore, result), result.Counts);
    // The full gauge stays visible for about a second before restore hides it.
    GaugeProgress->SetProgress(GaugeProgress->MaxValue());
    LiveSleep(1000);
  }
  // The advice is shown once per run, only for trims the user asked for, and not while the program
  // is closing.
  if (!result.ReachedOthers && askedByUser && !FRightsExplained && !Application->Terminated()) {
    FRightsExplained = true;
    Application->MessageBox(RightsAdviceText(*platform::Host().Processes, result.Reclaimed), Application->Title(),
                            MbOk | MbIconInformation);
  }
}

void TfrmMain::btnDepthClick(TObject*) {
  // Any answer other than IdOk leaves memory untouched.
  if (AskOkCancel("确定进行'深度整理'吗?") != IdOk) return;
  const TTrimScope scope(true);
  const TFinally restore([this] {
    btnQuick->SetEnabled(true);
    btnDepth->SetEnabled(true);
    timerAuto->SetEnabled(true);
    GaugeProgress->Hide();
    Screen->SetCursor(TCursor::Default);
  });
  GaugeProgress->Show();
  Screen->SetCursor(TCursor::HourGlass);
  timerAuto->SetEnabled(false);
  // Disabling both buttons keeps a trim from starting while the messages below are processed.
  btnQuick->SetEnabled(false);
  btnDepth->SetEnabled(false);
  if (chkClip->Checked()) EmptyClipboard();
  // The gauge range is twice the depth in blocks, capped at DeepTrimMaxBlocks.
  const int32_t blocks = std::min(trackDepth->Position(), DeepTrimMaxBlocks);
  GaugeProgress->SetProgress(0);
  GaugeProgress->SetMaxValue(2 * blocks);
  TrimStarting();
  const uint64_t freeBefore = platform::Host().System->FreePhysicalMemory();
  // Pending messages are processed at every block (the window repaints, sampling ticks run, the tray
  // menu answers), then the progress gauge advances.
  DeepTrimMemory(
      trackDepth->Position(),
      [this] {
        Application->ProcessMessages();
        GaugeProgress->AdvanceProgress(1);
      },
      [] { return !Application->Terminated(); });
  // A deep trim reports no counts, only the freed memory.
  TrimEnded(TTrimKind::Deep, ShowTrimResult(freeBefore, {}), {});
}

void TfrmMain::timerAutoTimer(TObject*) {
  if (!chkMemory->Checked()) return;
  // For example, a load of 93 leaves 7 percent free; below a threshold of 10, the check goes on.
  const int freePercent = 100 - GetMemoryLoadPercent();
  if (freePercent >= trackMemory->Position()) return;
  timerShow->SetEnabled(false);
  // Sampling pauses while a trim may run and resumes when the handler returns, even after an
  // exception.
  const TFinally restore([this] { timerShow->SetEnabled(true); });
  // With the CPU condition on, a trim runs only when usage exceeds the threshold; at 5 percent
  // against a threshold of 10 there is no trim.
  if (!chkCpu->Checked() || GetCpuUsagePercent() > trackCpu->Position()) QuickTrim(TTrimKind::Auto);
}

void TfrmMain::timerIntervalTimer(TObject*) { QuickTrim(TTrimKind::Interval); }

uint64_t TfrmMain::ShowTrimResult(uint64_t freeBefore, const TQuickTrimResult& result) {
  const uint64_t freeAfter = platform::Host().System->FreePhysicalMemory();
  const std::string text = result.ReachedOthers ? FreedText(freeBefore, freeAfter, result) : "权限不足";
  StatusBar->SetPanelText(1, text);
  if (FAdvanced.Notify) TextTrayIcon->ShowBalloonHint(Application->Title(), text);
  // The rise in free bytes is shifted down to MB, and a fall counts as 0. For example, 1000 MiB
  // before and 1312 MiB after gives 312.
  return (freeAfter > freeBefore ? freeAfter - freeBefore : 0) >> 20;
}

// Trim records ---------------------------------------------------------------------------------

void TfrmMain::TrimStarting() {
  // Any follow-up still running is closed with the current counters and written before the new
  // trim begins. A follow-up therefore ends no later than the next trim.
  if (auto closed = FFollowUp.TrimStarting(platform::Host().System->ReadMemoryCounters())) WriteRecord(*closed);
}

void TfrmMain::TrimEnded(TTrimKind kind, uint64_t freedMB, const TTrimCounts& counts) {
  // The freed MB and counts are kept now; the read-back is added when the follow-up closes.
  TTrimRecord record;
  record.Time = TimeStampNow();
  record.Kind = kind;
  record.FreedMB = freedMB;
  record.Trimmed = counts.Trimmed;
  record.Refused = counts.Refused;
  record.Skipped = counts.Skipped;
  FFollowUp.TrimEnded(record, platform::Host().System->ReadMemoryCounters());
  // One minute from this trim's end, whatever an earlier one had left of its own.
  timerFollow->SetEnabled(false);
  // Switching the timer off and on restarts its full interval from now.
  timerFollow->SetEnabled(true);
}

void TfrmMain::timerFollowTimer(TObject*) {
  // Stopped first, so each trim is followed only once.
  timerFollow->SetEnabled(false);
  if (auto closed = FFollowUp.Close(platform::Host().System->ReadMemoryCounters())) WriteRecord(*closed);
}

// Each finished record is saved, judged by the back-off, and the timers are retimed at once.
void TfrmMain::WriteRecord(const TTrimRecord& record) {
  AppendTrimRecord(record);
  FBackOff.Judge(record);
  ApplyWaits();
}

void TfrmMain::ApplyWaits() {
  // Seconds become milliseconds: a 200-second wait gives 200000 ms.
  timerAuto->SetInterval(FBackOff.AutoWaitSeconds() * 1000);
  timerInterval->SetInterval(FBackOff.IntervalMinutes(FAdvanced.Interval) * 60000);
}

TTrimExclusions TfrmMain::TrimExclusions() const {
  // 0 stands for no foreground process to skip.
  return {FAdvanced.Exclude, FAdvanced.SkipForeground ? Application->WidgetSet().ForegroundProcessId() : 0};
}

// The advanced settings ------------------------------------------------------------------------

void TfrmMain::LoadAdvancedSettings() {
  // The key is opened for reading only; when it is missing, the defaults apply.
  const auto key = platform::Host().Registry->OpenKey(platform::TRootKey::CurrentUser, SettingsKey, platform::TRegAccess::Read);
  FAdvanced = key ? ReadAdvancedSettings(*key) : TAdvancedSettings{};
  ApplyAdvancedSettings();
}

void TfrmMain::ApplyAdvancedSettings() {
  // A stored key another program took since is said, not dropped in silence.
  if (!TakeHotkey(FAdvanced.Hotkey))
    StatusBar->SetPanelText(1, "热键 " + HotkeyText(FAdvanced.Hotkey) + " 已被其他程序占用");
  ApplyWaits();
  // An interval of 0 means interval trims are off.
  timerInterval->SetEnabled(FAdvanced.Interval != 0);
  // The figure stands on a black square, where its colours read at a glance; otherwise the icon is
  // the program's own, without text.
  if (FAdvanced.TrayPercent == (FTrayLoad >= 0)) return;
  // FTrayLoad >= 0 means a figure is on the icon, so the return above skips the work when nothing
  // changes. -1 makes ShowTrayPercent redraw even an unchanged load.
  FTrayLoad = -1;
  TextTrayIcon->SetColor(FAdvanced.TrayPercent ? clBlack : clBtnFace);
  TIcon background;
  // While the percent is shown, the background stays an empty icon, so the black colour shows
  // behind the figure.
  if (!FAdvanced.TrayPercent) background.LoadFromIco(platform::FindResource("MAINICON"));
  TextTrayIcon->SetBackgroundIcon(background);
  if (FAdvanced.TrayPercent) ShowTrayPercent(MemoryLoadPercent(platform::Host().System->GetMemoryStatus()));
  else TextTrayIcon->SetText("");
}

// The key keeps its modifiers in the high 16 bits and the key in the low 16 bits: 0x00030041
// registers modifiers 3 and key 0x41.
bool TfrmMain::TakeHotkey(uint32_t hotkey) {
  if (hotkey == FHotkey) return true;
  TCustomWidgetSet& widgets = Application->WidgetSet();
  const auto registerKey = [&](uint32_t key) { return widgets.RegisterHotKey(*FHotkeyWindow, 1, key >> 16, key & 0xFFFF); };
  if (FHotkey) widgets.UnregisterHotKey(*FHotkeyWindow, 1);
  if (hotkey == 0 || registerKey(hotkey)) {
    FHotkey = hotkey;
    return true;
  }
  // When the new key fails, the old one is taken back; if that fails too, no hotkey is held.
  if (FHotkey && !registerKey(FHotkey)) FHotkey = 0;
  return false;
}

void TfrmMain::HotkeyWindowProc(uint32_t msg, uintptr_t, intptr_t) {
  // The trim runs later on the application's dispatch, not inside the message window's handler.
  if (msg == WmHotKey) Application->Dispatch([this] { QuickTrim(TTrimKind::Hotkey); });
}

void TfrmMain::ShowTrayPercent(int load) {
  // The icon is drawn and handed to the desktop again only when the figure changes.
  if (load == FTrayLoad) return;
  FTrayLoad = load;
  // Loads of 90 and above are red, 80 to 89 orange (85 is orange), and lower loads lime.
  TextTrayIcon->SetFont({"Microsoft Sans Serif", 10, true, load >= 90 ? clRed : load >= 80 ? TColor(RGB(255, 160, 0)) : clLime});
  TextTrayIcon->SetText(std::to_string(load));
}

// Settings panel ------------------------------------------------------------------------------

namespace {

std::unique_ptr<platform::IRegistryKey> OpenSettings() {
  // The key is created when missing, so only a failure returns null.
  return platform::Host().Registry->CreateKey(platform::TRootKey::CurrentUser, SettingsKey);
}

std::string Percent(int value) { return std::to_string(value) + "%"; }

}  // namespace

void TfrmMain::LoadSettings() {
  const auto key = OpenSettings();
  // The IsMemCondition value marks stored settings; without it, the recommended ones fill the
  // panel.
  const bool stored = key && key->ValueExists("IsMemCondition");
  if (stored) UpdateData();
  else ApplySuggestedSettings();
}

void TfrmMain::btnSetClick(TObject*) {
  PanelSet->Show();
  // While the panel is up, trims from these buttons and sampling are paused; btnReturnClick undoes
  // both.
  for (TButton* button : {btnQuick, btnDepth, btnSet}) button->SetEnabled(false);
  timerShow->SetEnabled(false);
}

void TfrmMain::btnReturnClick(TObject*) {
  PanelSet->Hide();
  timerShow->SetEnabled(true);
  for (TButton* button : {btnQuick, btnDepth, btnSet}) button->SetEnabled(true);
}

void TfrmMain::btnSuggestClick(TObject*) { ApplySuggestedSettings(); }

void TfrmMain::btnSureClick(TObject* sender) {
  {
    // The inner block closes the settings key before the Run key is opened.
    const auto key = OpenSettings();
    if (!key) RaiseNotStored();
    WriteSettings(*key, PanelSettings());
  }
  auto run = platform::Host().Registry->CreateKey(platform::TRootKey::LocalMachine, RunKey);
  // When the Run key cannot be opened, the settings stay saved but no success message is shown and
  // the panel stays open.
  if (!run) return;
  const bool written = chkAutoRun->Checked()
                           ? run->WriteString(RunValue, AutorunCommand(platform::Host().System->ExecutablePath()))
                           : run->DeleteValue(RunValue);
  if (!written) throw Exception(Format("Failed to set data for '%s'", RunValue));
  // The Run key is closed before the modal message box.
  run.reset();
  Application->MessageBox("设置成功！", Application->Title(), MbOk);
  btnReturnClick(sender);
}

TSettings TfrmMain::PanelSettings() const {
  TSettings s;
  s.Depth = trackDepth->Position();
  s.MemCondition = trackMemory->Position();
  s.IsMemCondition = chkMemory->Checked();
  s.CpuCondition = trackCpu->Position();
  s.IsCpuCondition = chkCpu->Checked();
  s.Autorun = chkAutoRun->Checked();
  s.IsClearPaste = chkClip->Checked();
  s.IsTaskBar = chkAutoScale->Checked();
  s.IsTaskShow = chkTrayShow->Checked();
  s.TaskShow = comboTrayShow->ItemIndex();
  return s;
}

// The captions are set here directly, and trackDepthChange is called by hand.
void TfrmMain::ShowSettings(const TSettings& s) {
  trackDepth->SetPosition(s.Depth);
  trackDepthChange(trackDepth);
  chkMemory->SetChecked(s.IsMemCondition);
  trackMemory->SetPosition(s.MemCondition);
  lblMem->SetCaption(Percent(trackMemory->Position()));
  chkCpu->SetChecked(s.IsCpuCondition);
  trackCpu->SetPosition(s.CpuCondition);
  lblCpu->SetCaption(Percent(trackCpu->Position()));
  chkAutoRun->SetChecked(s.Autorun);
  chkClip->SetChecked(s.IsClearPaste);
  chkAutoScale->SetChecked(s.IsTaskBar);
  chkTrayShow->SetChecked(s.IsTaskShow);
  comboTrayShow->SetItemIndex(s.TaskShow);
}

void TfrmMain::trackDepthChange(TObject*) {
  const int p = trackDepth->Position();
  // For example, with a maximum of 8192, position 512 shows "整理0-512M的内存空间".
  lblDepth->SetCaption(p == trackDepth->Max() ? "整理全部内存空间，释放尽可能多的内存"
                                              : "整理0-" + std::to_string(p) + "M的内存空间");
}

void TfrmMain::trackMemoryChange(TObject*) { lblMem->SetCaption(Percent(trackMemory->Position())); }

void TfrmMain::trackCpuChange(TObject*) { lblCpu->SetCaption(Percent(trackCpu->Position())); }

void TfrmMain::ApplySuggestedSettings() { ShowSettings(TSettings::Recommended(trackDepth->Max())); }

void TfrmMain::UpdateData() {
  const auto key = OpenSettings();
  if (!key) return;
  // What was read before a value that cannot be read stays in effect.
  TSettings s = PanelSettings();
  try {
    ReadSettings(*key, s);
  } catch (...) {
    // Values read before the failing one are shown, then the error goes on to FormCreate's
    // handler.
    ShowSettings(s);
    throw;
  }
  ShowSettings(s);
}

// Sampling ------------------------------------------------------------------------------------

int TfrmMain::GetMemoryLoadPercent() {
  // Each call also refreshes trackDepth's maximum from the total physical memory.
  const platform::TMemoryStatus status = platform::Host().System->GetMemoryStatus();
  trackDepth->SetMax(MegaBytes(status.TotalPhys));
  return MemoryLoadPercent(status);
}

namespace {

void SetGauge(TGauge* gauge, uint64_t total, uint64_t available) {
  // The gauge starts at 1, which is why the maximum below is kept at least 1.
  gauge->SetMinValue(1);
  // A total of 0 (a machine without swap) is an empty gauge, not a maximum below the minimum.
  gauge->SetMaxValue(std::max(MegaBytes(total), 1));
  gauge->SetProgress(MegaBytes(available));
}

}  // namespace

void TfrmMain::UpdateMemoryInfo() {
  const platform::TMemoryStatus status = platform::Host().System->GetMemoryStatus();
  edtPhicsData->SetText(std::to_string(MegaBytes(status.AvailPhys)) + "MB");
  edtVirtuData->SetText(std::to_string(MegaBytes(status.AvailVirtual)) + "MB");
  edtPageData->SetText(std::to_string(MegaBytes(status.AvailPageFile)) + "MB");
  SetGauge(GaugePhyics, status.TotalPhys, status.AvailPhys);
  // trackDepth's maximum follows the physical gauge, which is at least 1.
  trackDepth->SetMax(GaugePhyics->MaxValue());
  SetGauge(GaugeVirtu, status.TotalVirtual, status.AvailVirtual);
  SetGauge(GaugePage, status.TotalPageFile, status.AvailPageFile);
}

void TfrmMain::timerShowTimer(TObject*) {
  try {
    const int cpu = GetCpuUsagePercent();
    // CPU bars round up and stay within 20: 37 percent gives 8 and 100 gives 20. Memory bars
    // truncate, so 37 gives 7.
    int bars = cpu / 5;
    if (bars < 20 && cpu % 5 != 0) ++bars;
    // All 20 bars are drawn unlit first, then the lit ones over them.
    DrawMeter(imgCpuShow, 20, false, TMeterKind::CpuMeter, cpu);
    DrawMeter(imgCpuShow, bars, true, TMeterKind::CpuMeter, cpu);
    imgCpuShow->Changed();
    const int mem = GetMemoryLoadPercent();
    if (FAdvanced.TrayPercent) ShowTrayPercent(mem);
    // Every tenth tick a reading of the memory counters, for the next trim's baseline.
    if (FTicks++ % 10 == 0) FFollowUp.Sample(platform::Host().System->ReadMemoryCounters());
    DrawMeter(imgMemChart, 20, false, TMeterKind::MemoryMeter, mem);
    DrawMeter(imgMemChart, mem / 5, true, TMeterKind::MemoryMeter, mem);
    imgMemChart->Changed();
    UpdateChart(imgCpuChart, cpu, CpuHistory);
    UpdateChart(imgMemShow, mem, MemHistory);
    UpdateMemoryInfo();
  } catch (const std::exception&) {
    // A failed tick leaves the pictures as they were; the next one starts afresh.
  }
}
