// The advanced settings window: its layout table, then the list's buttons and the OK button's steps.
#include "app/uAdvanced.h"

#include <algorithm>

#include "app/Settings.h"
#include "app/Trimming.h"
#include "base/SysUtils.h"
#include "platform/Host.h"
#include "platform/WindowsNumbers.h"

namespace {

// The interval typed into the field: a whole number of minutes, or 0 when it is not one in range.
uint32_t ParseInterval(const std::string& text) {
  // Only 1 to 4 ASCII digits are accepted, which also keeps stoul in range. For example, "90"
  // gives 90, while " 60", "1e3" and "99999" give 0.
  if (text.empty() || text.size() > 4 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  const uint32_t minutes = static_cast<uint32_t>(std::stoul(text));
  // "0" passes the digit check and returns 0 as well, which EntryProblem treats as out of range
  // when the interval box is ticked.
  return minutes <= MaxTrimInterval ? minutes : 0;
}

}  // namespace

// takeHotkey is only called by EntryProblem, when OK is pressed.
TfrmAdvanced::TfrmAdvanced(TComponent* owner, const TAdvancedSettings& settings, THotkeyTaker takeHotkey)
    : TForm(owner), FTakeHotkey(std::move(takeHotkey)) {
  SetName("frmAdvanced");
  SetCaption("高级设置");
  SetBorderStyle(TFormBorderStyle::Single);
  SetBorderIcons(BorderIcon::SystemMenu);
  SetPosition(TPosition::MainFormCenter);
  SetClientSize(417, 443);
  SetFont({"宋体", 12, false, clBlack});
  SetColor(clBtnFace);
  // The Build steps create every control, so they must run before ShowSettings and before the
  // handlers below are bound.
  BuildAreas();
  BuildExclude();
  BuildOptions();
  ShowSettings(settings);
  btnAdd->OnClick = [this](TObject* s) { btnAddClick(s); };
  btnDelete->OnClick = [this](TObject* s) { btnDeleteClick(s); };
  btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
  btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
  edtProgram->OnChange = [this](TObject*) { UpdateButtons(); };
  lstExclude->OnClick = [this](TObject*) { UpdateButtons(); };
  chkInterval->OnClick = [this](TObject*) { edtInterval->SetEnabled(chkInterval->Checked()); };
  EndCreate();
}

void TfrmAdvanced::BuildAreas() {
  groupAreas = Add<TGroupBox>("groupAreas", this, 8, 8, 401, 105, "整理的内存区域");
  const std::vector<TAreaInfo>& areas = MemoryAreas();
  // chkAreas has one slot per row of MemoryAreas. The index k ties each checkbox to its table row,
  // and ShowSettings and Settings rely on the same index.
  for (size_t k = 0; k < chkAreas.size(); ++k) {
    // Two columns: the working sets and the file cache above the lists.
    const int column = k < 4 ? 0 : 1, row = static_cast<int>(k < 4 ? k : k - 4);
    const std::string name = "chkArea" + std::to_string(k);
    chkAreas[k] = Add<TCheckBox>(name.c_str(), groupAreas, 12 + 196 * column, 20 + 20 * row, 185, 17, areas[k].Caption);
    // An area that cannot be chosen is disabled, and its reason becomes the tooltip. ShowSettings
    // still sets its checked state from the stored record.
    const std::string reason = AreaUnavailableText(areas[k].Area);
    if (reason.empty()) continue;
    chkAreas[k]->SetEnabled(false);
    chkAreas[k]->SetHint(reason);
  }
}

void TfrmAdvanced::BuildExclude() {
  groupExclude = Add<TGroupBox>("groupExclude", this, 8, 120, 401, 129, "不整理的程序（可执行文件名）");
  edtProgram = Add<TEdit>("edtProgram", groupExclude, 12, 20, 289, 20);
  btnAdd = Add<TButton>("btnAdd", groupExclude, 312, 18, 75, 23, "添加");
  lstExclude = Add<TListBox>("lstExclude", groupExclude, 12, 46, 289, 73);
  btnDelete = Add<TButton>("btnDelete", groupExclude, 312, 46, 75, 23, "删除");
  lstExclude->SetItemHeight(15);
}

void TfrmAdvanced::BuildOptions() {
  chkSkipForeground = Add<TCheckBox>("chkSkipForeground", this, 16, 258, 385, 17, "不整理前台程序（拥有活动窗口的程序）");
  lblHotkey = Add<TLabel>("lblHotkey", this, 16, 286, 97, 12, "快速整理热键：");
  hkQuick = Add<THotKey>("hkQuick", this, 112, 282, 153, 20);
  chkTrayPercent = Add<TCheckBox>("chkTrayPercent", this, 16, 312, 385, 17, "在通知区域图标中显示内存使用率");
  chkNotify = Add<TCheckBox>("chkNotify", this, 16, 336, 385, 17, "每次整理后显示通知（释放的内存）");
  chkInterval = Add<TCheckBox>("chkInterval", this, 16, 360, 109, 17, "定时整理，每隔");
  edtInterval = Add<TEdit>("edtInterval", this, 128, 358, 49, 20);
  lblMinutes = Add<TLabel>("lblMinutes", this, 184, 362, 121, 12, "分钟（1-1440）");
  chkGentle = Add<TCheckBox>("chkGentle", this, 16, 384, 385, 17, "温和整理（依据内存压力）");
  btnOk = Add<TButton>("btnOk", this, 240, 410, 75, 25, "确定");
  btnCancel = Add<TButton>("btnCancel", this, 328, 410, 75, 25, "取消");
  chkGentle->SetHint("自动整理时不一次清空所有程序，而是逐步回收，内存压力上升或可用内存恢复即停止");
  // Without a gentle mode the box is disabled, and its hint is replaced with the reason.
  if (platform::Host().Processes->GentleMode() == platform::TGentleMode::None) {
    chkGentle->SetEnabled(false);
    chkGentle->SetHint("本系统没有 cgroup v2 内存控制器的 memory.reclaim，无法温和整理");
  }
  btnOk->SetDefault(true);
  btnCancel->SetCancel(true);
  // An empty answer means hotkeys are available.
  const std::string noHotKeys = Application->WidgetSet().HotKeysUnavailable();
  if (!noHotKeys.empty()) {
    hkQuick->SetEnabled(false);
    lblHotkey->SetEnabled(false);
    hkQuick->SetHint(noHotKeys);
  }
}

void TfrmAdvanced::ShowSettings(const TAdvancedSettings& s) {
  // Each checkbox shows the bit of its table row in the stored mask.
  for (size_t k = 0; k < chkAreas.size(); ++k) chkAreas[k]->SetChecked(s.Areas & static_cast<uint32_t>(MemoryAreas()[k].Area));
  lstExclude->Clear();
  for (const std::string& name : s.Exclude) lstExclude->AddItem(name);
  chkSkipForeground->SetChecked(s.SkipForeground);
  hkQuick->SetHotKey(s.Hotkey);
  chkTrayPercent->SetChecked(s.TrayPercent);
  chkNotify->SetChecked(s.Notify);
  chkInterval->SetChecked(s.Interval != 0);
  // When the interval is off, the field suggests 60 but is disabled. Settings stores 0 for an
  // unticked box whatever the field holds.
  edtInterval->SetText(std::to_string(s.Interval != 0 ? s.Interval : 60));
  edtInterval->SetEnabled(s.Interval != 0);
  chkGentle->SetChecked(s.Gentle);
  UpdateButtons();
}

TAdvancedSettings TfrmAdvanced::Settings() const {
  TAdvancedSettings s;
  // Cleared first, so the mask holds only the bits of ticked boxes.
  s.Areas = 0;
  for (size_t k = 0; k < chkAreas.size(); ++k)
    if (chkAreas[k]->Checked()) s.Areas |= static_cast<uint32_t>(MemoryAreas()[k].Area);
  s.Exclude = lstExclude->Items();
  s.SkipForeground = chkSkipForeground->Checked();
  s.Hotkey = hkQuick->HotKey();
  s.TrayPercent = chkTrayPercent->Checked();
  s.Notify = chkNotify->Checked();
  // A ticked box with text that does not parse also gives 0, which EntryProblem reports.
  s.Interval = chkInterval->Checked() ? ParseInterval(edtInterval->Text()) : 0;
  s.Gentle = chkGentle->Checked();
  return s;
}

void TfrmAdvanced::UpdateButtons() {
  // Add is enabled only when the text splits into at least one name.
  btnAdd->SetEnabled(!SplitProgramNames(edtProgram->Text()).empty());
  btnDelete->SetEnabled(lstExclude->ItemIndex() >= 0);
}

void TfrmAdvanced::btnAddClick(TObject*) {
  // Several names may be typed at once, separated as they are stored; each is listed once.
  for (const std::string& name : SplitProgramNames(edtProgram->Text())) {
    const auto& items = lstExclude->Items();
    if (std::find(items.begin(), items.end(), name) == items.end()) lstExclude->AddItem(name);
  }
  edtProgram->SetText("");
  UpdateButtons();
}

void TfrmAdvanced::btnDeleteClick(TObject*) {
  // UpdateButtons enables Delete only when an item is selected, so ItemIndex is not negative here.
  lstExclude->DeleteItem(lstExclude->ItemIndex());
  UpdateButtons();
}

std::string TfrmAdvanced::EntryProblem() const {
  const TAdvancedSettings s = Settings();
  if (s.Areas == 0) return "请至少选择一种要整理的内存区域。";
  if (chkInterval->Checked() && s.Interval == 0) return "定时整理的间隔请输入 1 到 1440 之间的分钟数。";
  // The hotkey is tried last, so it is only taken once the other entries have passed.
  if (!FTakeHotkey(s.Hotkey)) return "热键 " + HotkeyText(s.Hotkey) + " 已被其他程序占用，请换一个。";
  return {};
}

void TfrmAdvanced::btnOkClick(TObject*) {
  const std::string problem = EntryProblem();
  if (!problem.empty()) {
    Application->MessageBox(problem, Application->Title(), MbOk | MbIconWarning);
    return;
  }
  {
    // The key lives only inside this block, which ends before the success message.
    const auto key = platform::Host().Registry->CreateKey(platform::TRootKey::CurrentUser, SettingsKey);
    if (!key) RaiseNotStored();
    WriteAdvancedSettings(*key, Settings());
  }
  Application->MessageBox("设置成功！", Application->Title(), MbOk);
  // The modal result is set only on success. After a warning the window stays open for correction.
  SetModalResult(IdOk);
}

void TfrmAdvanced::btnCancelClick(TObject*) { SetModalResult(IdCancel); }
