// The UTC clock: the zone table, the weekday of a date, and the current UTC
// time slot with the UTC day of the week.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screen/program.h"

namespace screen {

// Day code (1 Sunday .. 7 Saturday) of a date "mm-dd-yyyy"; 0 when the text
// is not a valid date.
int16_t WeekdayOfDate(std::string_view date);

// Hours added to local time to get UTC for a zone name; 5 for any name not
// in the table.
int ZoneOffsetHours(std::string_view zoneName);

// The UTC slot and UTC day of one reading of the PC clock.
struct UtcReading {
  std::string slot;     // "hhmm", the minutes cut down to a multiple of ten
  int16_t dayCode = 0;  // the local date's day code, plus one when the hour wraps
};

// The slot rule, pure: the local date "mm-dd-yyyy" and time "hh:mm:ss" of
// the PC clock with offsetHours added give the UTC slot and the UTC day
// code: the local date's day code, plus one while the local hour plus the
// offset passes 23 (so Saturday gives 8, which Track Mode reads as Sunday).
// A date that is not valid gives day code 0 (1 when the hour wraps).
UtcReading UtcSlotAt(std::string_view date, std::string_view time, int offsetHours);

// The current UTC slot "hhmm" by UtcSlotAt from one reading of the PC
// clock and the zone of the run; sets utcDayCode to the reading's day code.
std::string UtcSlotTime(platform::Machine& m, ClockState& clock);
inline std::string UtcSlotTime(Program& p) {
  return UtcSlotTime(p.machine, p.clock);
}

// Sets the PC clock to the run's zone: it runs ZoneOffsetHours of
// timeZoneName behind the system's UTC, so that adding the offset back
// gives the true UTC on a machine set to any zone. Called at start-up, and
// by anything else that reads the UTC slot, before the first reading.
void SetPcClockZone(platform::Machine& m, const ClockState& clock);

// Start-up: both day codes from the system date, when not yet set.
void SetDayCodesOfRun(platform::Machine& m, ClockState& clock);

}  // namespace screen
