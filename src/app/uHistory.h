// The trim history window ("整理记录"): a chart of the last trims (what each freed beside what came
// back within the minute), the list of the last trims, one sentence on whether trimming helps here,
// and how long automatic trims wait now.
#pragma once
#include <vector>

#include "app/TrimFollowUp.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

class TfrmHistory : public TForm {
public:
  TfrmHistory(TComponent* owner, const std::vector<TTrimRecord>& records, const TTrimBackOff& backOff, bool following);

  TGroupBox* groupChart;
  TImage* imgChart;
  TGroupBox* groupList;
  TListBox* lstRecords;
  TLabel* lblVerdict;
  TLabel* lblWait;
  TButton* btnClose;

private:
  void DrawChart(const std::vector<TTrimRecord>& records);
};

// How many trims the chart and the list show.
constexpr size_t HistoryChartTrims = 20;
constexpr size_t HistoryListTrims = 50;

// A record as the list shows it: "12-13 11:20 快速整理 释放 312MB，1分钟内读回 250MB（平常 20MB）".
std::string RecordLine(const TTrimRecord& record);
// The automatic trims' wait: "自动整理的等待：200 秒（整理后释放的内存很快被读回，已延长）".
std::string WaitText(const TTrimBackOff& backOff);
