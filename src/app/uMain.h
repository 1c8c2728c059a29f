// The main window: meters, charts, the availability table, the buttons, the status bar with its
// hosted progress gauge, the (hidden) settings panel, the two timers, and the notification icon with
// its menu.
#pragma once
#include <string>

#include "app/AdvancedSettings.h"
#include "app/Charts.h"
#include "app/Settings.h"
#include "app/TrimFollowUp.h"
#include "app/Trimming.h"
#include "platform/Host.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"
#include "tray/TextTrayIcon.h"
#include "widgets/Gauges.h"
#include "widgets/MyStatusBar.h"

class TfrmMain : public TForm {
public:
  explicit TfrmMain(TComponent* owner);
  ~TfrmMain() override;

  TGroupBox* groupCpuShow;
  TImage* imgCpuShow;
  TGroupBox* groupCpuChart;
  TImage* imgCpuChart;
  TGroupBox* groupMemChart;
  TImage* imgMemChart;
  TGroupBox* groupMemShow;
  TImage* imgMemShow;
  TGroupBox* goupMemInfo;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TLabel* lblPhics;
  TLabel* lblVirtu;
  TLabel* lblPage;
  TEdit* edtPhicsData;
  TEdit* edtVirtuData;
  TEdit* edtPageData;
  TGauge* GaugePhyics;
  TGauge* GaugeVirtu;
  TGauge* GaugePage;
  TButton* btnQuick;
  TButton* btnDepth;
  TButton* btnSysInfo;
  TButton* btnInfo;
  TButton* btnSet;
  TButton* btnHelp;
  TButton* btnExit;
  TMyStatusBar* StatusBar;
  TGauge* GaugeProgress;
  TPanel* PanelSet;
  TLabel* lblZL;
  TLabel* lblDepth;
  TTrackBar* trackDepth;
  TCheckBox* chkMemory;
  TLabel* lblMem;
  TLabel* lblMZ;
  TTrackBar* trackMemory;
  TCheckBox* chkCpu;
  TLabel* lblCpu;
  TLabel* lblZ;
  TTrackBar* trackCpu;
  TGroupBox* groupOption;
  TCheckBox* chkAutoRun;
  TCheckBox* chkClip;
  TCheckBox* chkAutoScale;
  TCheckBox* chkTrayShow;
  TComboBox* comboTrayShow;
  TButton* btnSuggest;
  TButton* btnSure;
  TButton* btnReturn;
  TTimer* timerShow;
  TTimer* timerAuto;
  TTimer* timerInterval;
  TTimer* timerFollow;
  TTextTrayIcon* TextTrayIcon;
  TPopupMenu* popTray;
  TMenuItem* N1;
  TMenuItem* N3;
  TMenuItem* m_ShowMain;
  TMenuItem* m_Advanced;
  TMenuItem* m_History;
  TMenuItem* N2;
  TMenuItem* m_Exit;

  TSampleHistory CpuHistory;
  TSampleHistory MemHistory;

  void FormCreate(TObject* sender);
  void FormShow(TObject* sender);
  void FormActivate(TObject* sender);
  void btnExitClick(TObject* sender);
  void btnHelpClick(TObject* sender);

  // The information windows.
  void btnInfoClick(TObject* sender);
  void btnSysInfoClick(TObject* sender);

  // The notification icon and its menu.
  void m_ShowMainClick(TObject* sender);
  void textTrayIconMinimizeToTray(TObject* sender);
  void m_ExitClick(TObject* sender);
  void m_AdvancedClick(TObject* sender);
  void m_HistoryClick(TObject* sender);

  // Trimming.
  void btnQuickClick(TObject* sender);
  void btnDepthClick(TObject* sender);
  void timerAutoTimer(TObject* sender);
  void timerIntervalTimer(TObject* sender);
  // The minute after a trim is over: its record is written.
  void timerFollowTimer(TObject* sender);

  // Settings panel.
  void btnSetClick(TObject* sender);
  void btnReturnClick(TObject* sender);
  void btnSuggestClick(TObject* sender);
  void btnSureClick(TObject* sender);
  void trackDepthChange(TObject* sender);
  void trackMemoryChange(TObject* sender);
  void trackCpuChange(TObject* sender);
  void UpdateData();
  void ApplySuggestedSettings();

  // Sampling.
  void timerShowTimer(TObject* sender);
  int GetMemoryLoadPercent();
  void UpdateMemoryInfo();

  // The settings the panel shows, and showing a record in the panel.
  TSettings PanelSettings() const;
  void ShowSettings(const TSettings& settings);

  // The advanced settings in effect: read from the settings key, then applied (the hotkey, the
  // interval, the figure in the notification icon).
  const TAdvancedSettings& AdvancedSettings() const { return FAdvanced; }
  void LoadAdvancedSettings();
  // Makes a hotkey the quick trim's (0: none); false, keeping the one before, when it is taken.
  bool TakeHotkey(uint32_t hotkey);
  // How long the automatic and interval trims wait now.
  const TTrimBackOff& BackOff() const { return FBackOff; }

private:
  // The quick trim of a kind: a button, menu item or hotkey (which may ask for rights), or the
  // automatic or interval trim.
  void QuickTrim(TTrimKind kind);
  // Status bar panel 1 after a trim: the physical memory it freed, or that rights were missing; the
  // same in a notice when the settings ask for one. Answers the megabytes freed.
  uint64_t ShowTrimResult(uint64_t freeBefore, const TQuickTrimResult& result);
  // A trim's record: the one still followed is closed as this trim begins; this one is followed
  // from its end for a minute.
  void TrimStarting();
  void TrimEnded(TTrimKind kind, uint64_t freedMB, const TTrimCounts& counts);
  void WriteRecord(const TTrimRecord& record);
  void ApplyWaits();
  // What the quick trim leaves alone now.
  TTrimExclusions TrimExclusions() const;
  void ApplyAdvancedSettings();
  // The memory load as the notification icon's figure, coloured from 80 % and 90 % on.
  void ShowTrayPercent(int load);
  void HotkeyWindowProc(uint32_t msg, uintptr_t wParam, intptr_t lParam);
  bool FRightsExplained = false;
  bool FQuickTrimming = false;
  TAdvancedSettings FAdvanced;
  std::unique_ptr<platform::IMessageWindow> FHotkeyWindow;
  uint32_t FHotkey = 0;  // the one registered
  int FTrayLoad = -1;    // the figure the icon shows; -1 none
  TTrimFollowUp FFollowUp;
  TTrimBackOff FBackOff;
  TGentleState FGentle;
  int FTicks = 0;

  void BuildLayout();
  void BuildSettingsPanel();
  void BuildTray();
  void LoadSettings();
  void BuildMemoryTable();
  void BuildButtons();
  void BuildStatusBar();
  void BindHandlers();
};

extern TfrmMain* frmMain;
