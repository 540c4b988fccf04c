// The UTC clock: the zone table, the weekday of a date, and the current UTC
// time slot with the UTC day of the week.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/program_state.h"

namespace screen {

// The weekday of a date "mm-dd-yyyy"; 0 when the text is not a valid date.
Weekday WeekdayOfDate(std::string_view date);

// Hours added to local time to get UTC for a zone name; 5 for any name not
// in the table.
int ZoneOffsetHours(std::string_view zoneName);

// A local hour as UTC: the hour of the UTC day (0..23) and how many days
// that day is after the local one (-1 when it is before).
struct UtcHour {
  int hour;
  int dayShift;
};
// The hour rule: offsetHours added to the local hour, the day moved on
// (or back) as the sum passes 23 (or falls below 0).
UtcHour UtcHourOf(int localHour, int offsetHours);

// The UTC slot and UTC day of one reading of the PC clock.
struct UtcReading {
  std::string slot;  // "hhmm", the minutes cut down to a multiple of ten
  Weekday weekday;   // the local date's, the next day when the hour wraps
};

// The slot rule, pure: the local date "mm-dd-yyyy" and time "hh:mm:ss" of
// the PC clock with offsetHours added give the UTC slot and the UTC
// weekday: the local date's, the day after while the local hour plus the
// offset passes 23 (Saturday is followed by Sunday). A date that is not
// valid gives weekday 0 (Sunday when the hour wraps).
UtcReading UtcSlotAt(std::string_view date, std::string_view time, int offsetHours);

// The current UTC slot "hhmm" by UtcSlotAt from one reading of the PC
// clock and the zone of the run; sets utcDay to the reading's weekday.
std::string UtcSlotTime(platform::Machine& m, ClockState& clock);
inline std::string UtcSlotTime(Program& p) {
  return UtcSlotTime(p.machine, p.clock);
}

// The true UTC instant now, to the second: one reading of the PC clock,
// which SetPcClockZone set to run the zone's hours behind UTC, with those
// hours added back.
std::chrono::sys_seconds UtcNow(platform::Machine& m, const ClockState& clock);

// Sets the PC clock to the run's zone: it runs ZoneOffsetHours of
// timeZoneName behind the system's UTC, so that adding the offset back
// gives the true UTC on a machine set to any zone. Called at start-up, and
// by anything else that reads the UTC slot, before the first reading.
void SetPcClockZone(platform::Machine& m, const ClockState& clock);

// The true UTC instant, to the second, as the shell's commands read it: the
// PC clock set to run the default zone's hours behind UTC (SetPcClockZone
// with a fresh ClockState), read once, those hours added back by
// UtcHourOf. A local date that is no date gives what the calendar's
// arithmetic makes of it.
std::chrono::sys_seconds UtcNow(platform::Machine& m);

// Start-up: utcDay from the system date, when not yet set.
void SetDayOfRun(platform::Machine& m, ClockState& clock);

}  // namespace screen
