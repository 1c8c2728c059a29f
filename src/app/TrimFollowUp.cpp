// The minute after each trim (see TrimFollowUp.h).
#include "app/TrimFollowUp.h"

#include <algorithm>

namespace {

constexpr uint64_t MinuteMs = 60000;

// Clamped at zero, so a counter that reads lower later gives 0 rather than wrapping.
uint64_t Rise(uint64_t from, uint64_t to) { return to > from ? to - from : 0; }

// A rise over one span scaled to another, in the same unit.
uint64_t Scaled(uint64_t rise, uint64_t spanMs, uint64_t toMs) { return spanMs ? rise * toMs / spanMs : 0; }

}  // namespace

void FillFollowedFigures(TTrimRecord& record, const platform::TMemoryCounters& baselineFrom,
                         const platform::TMemoryCounters& baselineTo, const platform::TMemoryCounters& from,
                         const platform::TMemoryCounters& now) {
  const uint64_t followedMs = Rise(from.UptimeMs, now.UptimeMs);
  const uint64_t baselineMs = Rise(baselineFrom.UptimeMs, baselineTo.UptimeMs);
  const uint64_t page = now.PageSize;
  // The baseline's returned pages scaled to the time followed: 600 pages over 120000 ms, followed
  // for 60000 ms, count as 300.
  const uint64_t usualPages = Scaled(Rise(baselineFrom.CameBackPages, baselineTo.CameBackPages), baselineMs, followedMs);
  // Pages become MB through the page size: 5000 pages of 4096 bytes is 20480000 bytes, 19 MB after
  // the shift.
  record.CameBackMB = Rise(from.CameBackPages, now.CameBackPages) * page >> 20;
  record.BaselineMB = usualPages * page >> 20;
  record.FollowedSeconds = static_cast<uint32_t>((followedMs + 500) / 1000);
  record.MajorFaults = Rise(from.PageReads, now.PageReads);
  record.StallMs.reset();
  // The stall figure is set only when from, now and baselineTo all measure stalls; otherwise it
  // stays empty.
  if (from.HasStall && now.HasStall && baselineTo.HasStall) {
    const uint64_t usual = Scaled(Rise(baselineFrom.StallMicroseconds, baselineTo.StallMicroseconds), baselineMs, followedMs);
    // Signed, so it is negative when tasks waited less than usual; microseconds become ms by
    // truncating toward zero.
    record.StallMs = (static_cast<int64_t>(Rise(from.StallMicroseconds, now.StallMicroseconds)) - static_cast<int64_t>(usual)) / 1000;
  }
}

void TTrimFollowUp::Sample(const platform::TMemoryCounters& counters) {
  FReadings.push_back(counters);
  // The oldest reading kept is the last one at least a minute old.
  while (FReadings.size() > 1 && counters.UptimeMs - FReadings[1].UptimeMs >= MinuteMs) FReadings.pop_front();
}

std::optional<TTrimRecord> TTrimFollowUp::TrimStarting(const platform::TMemoryCounters& now) {
  // The earlier record is closed first with this same reading, so its follow is cut short rather
  // than overlapping the new trim.
  std::optional<TTrimRecord> closed = Close(now);
  // Without a reading at least a little older than now, the average since the system started.
  const bool sampled = !FReadings.empty() && now.UptimeMs > FReadings.front().UptimeMs;
  FBaselineFrom = sampled ? FReadings.front() : platform::TMemoryCounters{};
  FBaselineTo = now;
  return closed;
}

void TTrimFollowUp::TrimEnded(TTrimRecord record, const platform::TMemoryCounters& now) {
  FRecord = std::move(record);
  FFrom = now;
}

std::optional<TTrimRecord> TTrimFollowUp::Close(const platform::TMemoryCounters& now) {
  if (!FRecord) return std::nullopt;
  TTrimRecord record = std::move(*FRecord);
  // Reset before filling, so each record is answered once and Following() turns false.
  FRecord.reset();
  FillFollowedFigures(record, FBaselineFrom, FBaselineTo, FFrom, now);
  return record;
}

void TTrimBackOff::Judge(const TTrimRecord& record) {
  if ((record.Kind != TTrimKind::Auto && record.Kind != TTrimKind::Interval) || !record.CameBackMB) return;
  const uint64_t usual = record.BaselineMB.value_or(0);
  // With 100 MB freed, 70 back and 10 usual, beyond is 60, and 120 ≥ 100 doubles the factor; a
  // trim that freed 0 MB always doubles it.
  const uint64_t beyond = Rise(usual, *record.CameBackMB);
  // Past 64 every wait is at its hour.
  if (beyond * 2 >= record.FreedMB) FFactor = std::min<uint32_t>(FFactor * 2, 64);
  else FFactor = 1;
}

// At factor 64 the wait would be 6400 s, which is held to 3600.
uint32_t TTrimBackOff::AutoWaitSeconds() const { return std::min(AutoTrimSeconds * FFactor, MaxBackOffSeconds); }

uint32_t TTrimBackOff::IntervalMinutes(uint32_t interval) const {
  // Interval 30 at factor 4 gives 120, held to 60; interval 90 at factor 2 gives 180, held to 90,
  // so an interval past an hour never grows.
  return std::min(interval * FFactor, std::max<uint32_t>(interval, MaxBackOffSeconds / 60));
}
