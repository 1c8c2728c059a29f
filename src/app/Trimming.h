// Trimming, shared by the main window and the command-line trim: the privilege step, the working-set
// trim of every process, the clipboard step, the scope the host keeps for a trim, and the texts that
// say what a trim freed or which right it lacked.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Host.h"

// Enables a privilege in the program's own token; answers whether the system's call succeeded (also
// when it did not assign the privilege); held, when given, tells whether the program holds it now.
bool EnableProcessPrivilege(const std::string& name, bool* held = nullptr);
// Runs between two processes of a trim, so that the window stays live; answering false stops the trim
// there (the program is closing).
using TTrimPause = std::function<bool()>;

// What a trim leaves alone: the programs of these executable file names, and one process (the one
// owning the active window; 0 for none).
struct TTrimExclusions {
  std::vector<std::string> Names;
  uint32_t Process = 0;
};

// What a trim did to the processes: trimmed, refused (not opened, or the system refused), skipped
// (left alone by the settings).
struct TTrimCounts {
  uint32_t Trimmed = 0, Refused = 0, Skipped = 0;
};

// Asks every process that can be opened, and is not excluded, to give back its whole working set, in
// the order the system lists them, the program itself included; false when the process list cannot
// be read. reachedOthers, when given, tells whether the program had the right to trim other users'
// programs.
bool TrimAllWorkingSets(bool* reachedOthers = nullptr, const TTrimPause& between = {},
                        const TTrimExclusions& exclusions = {}, TTrimCounts* counts = nullptr);

// The memory areas as the settings show them, in the order of their bits.
struct TAreaInfo {
  platform::TMemoryArea Area;
  const char* Caption;
  const char* Privilege;     // the privilege that emptying it needs
  const char* NewerSystem;   // the oldest Windows that has it
};
const std::vector<TAreaInfo>& MemoryAreas();
// Why an area cannot be chosen here, for its tooltip; empty when it can.
std::string AreaUnavailableText(platform::TMemoryArea area);

// What one quick trim did: the process list could not be read, the right to reach other users'
// programs was missing (and the user's memory cgroup was asked instead), the areas whose privilege
// the user does not hold.
struct TQuickTrimResult {
  bool Listed = true;
  bool ReachedOthers = true;
  bool Reclaimed = false;
  std::vector<std::string> AreasWithoutRights;
  TTrimCounts Counts;
};
// The quick trim after the clipboard: the working sets when chosen (on the NT family), the user's
// memory cgroup where the right to reach other programs was missing, then every other chosen area the
// system offers, each after enabling its privilege; an area whose privilege is not held is not asked.
TQuickTrimResult TrimChosenMemory(uint32_t areas, const TTrimExclusions& exclusions, const TTrimPause& between = {});
// Empties the clipboard; raises "Cannot open clipboard" when another program holds it.
void EmptyClipboard();
// Working sets can be emptied on the NT family only.
bool IsNtFamily();

// Holds what the host keeps for one trim (begun and ended in pairs, also around nested trims).
// mayAsk: the user started it (see IProcesses::BeginTrim).
class TTrimScope {
public:
  explicit TTrimScope(bool mayAsk) { platform::Host().Processes->BeginTrim(mayAsk); }
  ~TTrimScope() { platform::Host().Processes->EndTrim(); }
  TTrimScope(const TTrimScope&) = delete;
  TTrimScope& operator=(const TTrimScope&) = delete;
};

// What the gentle automatic trim keeps between runs: each process's processor time at the last one,
// which tells the processes idle since.
struct TGentleState {
  std::map<uint32_t, uint64_t> ProcessorTimes;
};
// The gentle automatic trim, until free physical memory is back at freePercent: the user's memory
// cgroup asked in steps of 1 % of physical memory while tasks hardly wait for memory (at most 10 ms,
// or 1 % of a step's time), or the processes one at a time, those idle since the last run first and
// the largest working sets first among them. Answers what it did to the processes.
TTrimCounts GentleTrim(int freePercent, TGentleState& state, const TTrimExclusions& exclusions,
                       const TTrimPause& between = {});

// "释放 NNNMB": the rise of the free physical memory between two readings, in whole megabytes.
std::string FreedText(uint64_t freeBefore, uint64_t freeAfter);
// The same, followed by the areas that lacked their privilege: "释放 12MB，权限不足：待机列表".
std::string FreedText(uint64_t freeBefore, uint64_t freeAfter, const TQuickTrimResult& result);
// What a trim without the right to reach other programs did and how to get the right: the window's
// one-time explanation, and the command's one line. reclaimed: the user's memory cgroup was asked.
std::string RightsAdviceText(const platform::IProcesses& processes, bool reclaimed);
std::string MissingRightText(const platform::IProcesses& processes, bool reclaimed);
