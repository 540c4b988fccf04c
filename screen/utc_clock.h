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

// The current UTC slot "hhmm", the minutes cut down to a multiple of ten.
// Sets utcDayCode to the UTC day of the current local date: its day code,
// plus one while the local hour plus the offset passes 23 (so Saturday gives
// 8, which Track Mode reads as Sunday).
std::string UtcSlotTime(platform::Machine& m, ClockState& clock);
inline std::string UtcSlotTime(Program& p) {
  return UtcSlotTime(p.machine, p.clock);
}

// Start-up: both day codes from the system date, when not yet set.
void SetDayCodesOfRun(platform::Machine& m, ClockState& clock);

}  // namespace screen
