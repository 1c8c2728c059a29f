// Follows each trim for the minute after it. The sampling's readings of the memory counters over the
// last minute give a trim its baseline (what comes back when nobody trims); a minute after the trim,
// or when the next trim begins first, its record gets what came back, the baseline and the rise of
// the memory stalls. Automatic and interval trims back off while what they free comes straight back.
#pragma once
#include <deque>
#include <optional>

#include "app/TrimRecords.h"
#include "platform/System.h"

// A record's figures from four readings: the baseline over baselineFrom → baselineTo, scaled to the
// time followed, and what came back over from → now. A baselineFrom of zeros (the system's start)
// takes the average since then.
void FillFollowedFigures(TTrimRecord& record, const platform::TMemoryCounters& baselineFrom,
                         const platform::TMemoryCounters& baselineTo, const platform::TMemoryCounters& from,
                         const platform::TMemoryCounters& now);

class TTrimFollowUp {
public:
  // A reading of the sampling; those of the last minute are kept.
  void Sample(const platform::TMemoryCounters& counters);
  // A trim begins with the counters now, which end its baseline; the record still followed, if any,
  // is closed at this moment and answered.
  std::optional<TTrimRecord> TrimStarting(const platform::TMemoryCounters& now);
  // The trim ended: its record is followed from now.
  void TrimEnded(TTrimRecord record, const platform::TMemoryCounters& now);
  // The record followed, closed with the counters now; nothing when none is followed.
  std::optional<TTrimRecord> Close(const platform::TMemoryCounters& now);
  bool Following() const { return FRecord.has_value(); }

private:
  std::deque<platform::TMemoryCounters> FReadings;
  platform::TMemoryCounters FBaselineFrom, FBaselineTo, FFrom;
  std::optional<TTrimRecord> FRecord;
};

// How long automatic trims wait: 100 s, doubled after each automatic or interval trim of which at
// least half of what it freed came back beyond the usual within the minute, up to an hour; a trim
// whose memory stays out brings it back to 100 s. Interval trims wait their interval times the same
// factor, up to an hour (or their interval, when that is longer).
class TTrimBackOff {
public:
  void Judge(const TTrimRecord& record);
  uint32_t Factor() const { return FFactor; }
  uint32_t AutoWaitSeconds() const;
  uint32_t IntervalMinutes(uint32_t interval) const;

private:
  uint32_t FFactor = 1;
};

constexpr uint32_t AutoTrimSeconds = 100;
constexpr uint32_t MaxBackOffSeconds = 3600;
