// The advanced settings window ("高级设置"): the memory areas a quick trim empties, the programs it
// leaves alone, its hotkey, the memory load in the notification icon, the notice after a trim and the
// trim at an interval. Its OK button checks the entries, has the hotkey taken, stores the record as
// one change and says so; Cancel leaves everything as it was.
#pragma once
#include <array>
#include <functional>

#include "app/AdvancedSettings.h"
#include "ui/ComCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

class TfrmAdvanced : public TForm {
public:
  // Makes a hotkey the program's (0: none); false, changing nothing, when another program holds it.
  using THotkeyTaker = std::function<bool(uint32_t hotkey)>;

  TfrmAdvanced(TComponent* owner, const TAdvancedSettings& settings, THotkeyTaker takeHotkey);

  TGroupBox* groupAreas;
  std::array<TCheckBox*, 7> chkAreas;
  TGroupBox* groupExclude;
  TEdit* edtProgram;
  TButton* btnAdd;
  TListBox* lstExclude;
  TButton* btnDelete;
  TCheckBox* chkSkipForeground;
  TLabel* lblHotkey;
  THotKey* hkQuick;
  TCheckBox* chkTrayPercent;
  TCheckBox* chkNotify;
  TCheckBox* chkInterval;
  TEdit* edtInterval;
  TLabel* lblMinutes;
  TCheckBox* chkGentle;
  TButton* btnOk;
  TButton* btnCancel;

  // The settings as the window shows them.
  TAdvancedSettings Settings() const;

  void btnAddClick(TObject* sender);
  void btnDeleteClick(TObject* sender);
  void btnOkClick(TObject* sender);
  void btnCancelClick(TObject* sender);

private:
  void BuildAreas();
  void BuildExclude();
  void BuildOptions();
  void ShowSettings(const TAdvancedSettings& settings);
  // What stops the entries from being stored, for the user; empty when nothing does.
  std::string EntryProblem() const;
  void UpdateButtons();

  THotkeyTaker FTakeHotkey;
};
