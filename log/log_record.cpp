/*
 * Makes blank records and turns stored ones into fixed-width lines, taking the day text from a
 * table that FillDayNames must have filled first.
 */
#include "log/log_record.h"

namespace logbook {

void FillDayNames(DayNames& names) {
  static const char* const kNames[] = {"Sunday", "Monday",   "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Weekdays", "Weekends",  "Daily"};
  names[0].clear();
  for (int i = 0; i < 10; ++i) names[size_t(i) + 1] = kNames[i];
}

const std::string& DayName(const DayNames& names, int day) {
  // Static, so the reference returned for an unknown code outlives the call.
  static const std::string kNone;
  return day >= 0 && day <= 10 ? names[size_t(day)] : kNone;
}

LogRecord BlankRecord() {
  LogRecord r;
  r.day = kNoDay;
  SetField(r.time, "");
  SetField(r.station, "");
  SetField(r.frequencies, "");
  return r;
}

std::string EntryLine(const LogRecord& r, const DayNames& names) {
  std::string line = DayName(names, r.day).substr(0, 9);
  // Short names are padded to keep the columns aligned: "Daily" gains four blanks, and the time
  // starts at offset 10.
  line.resize(9, ' ');
  line += ' ';
  line.append(r.time, sizeof r.time);
  line += ' ';
  line.append(r.station, sizeof r.station);
  line += ' ';
  line.append(r.frequencies, sizeof r.frequencies);
  return line;
}

}  // namespace logbook
