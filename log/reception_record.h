// One reception (what the listener heard, when, how well, and where its
// QSL card stands) and its fixed record in ORLX.RCV: code page 437 text,
// every field blank-padded, every number in ASCII digits, the record ended
// by CR LF, so the file reads as lines and needs no byte order. Version 1,
// 191 bytes:
//   bytes   0-7    date heard, UTC, YYYYMMDD
//   bytes   8-13   time heard, UTC, HHMMSS
//   bytes  14-23   kHz as written: digits, an optional point and decimals
//   bytes  24-31   mode (AM, USB, LSB, SAM, ...)
//   bytes  32-61   station, "ITU - Station" as a log entry has it
//   bytes  62-71   language, blank when not known
//   bytes  72-81   target area, blank when not known
//   bytes  82-86   SINPO: five digits 1 to 5, or blank
//   bytes  87-90   the rig's signal strength, dB over S9 (-54 is S0,
//                  +20 is S9+20), or blank
//   bytes  91-170  remarks
//   byte   171     QSL sent: Y or N
//   bytes 172-179  the date it was sent, YYYYMMDD (blank with N)
//   byte   180     QSL received: Y or N
//   bytes 181-188  the date it came, YYYYMMDD (blank with N)
//   bytes 189-190  CR LF
// A later version adds its fields before the CR LF and makes the record
// longer; the file's header says which (log/reception_file.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace logbook {

constexpr size_t kReceptionRecordSize = 191;
constexpr size_t kStationWidth = 30, kLanguageWidth = 10, kTargetWidth = 10, kModeWidth = 8,
                 kKhzWidth = 10, kRemarksWidth = 80;

// A calendar date; valid() tells whether it is one (1 January 1900 to
// 31 December 9999).
struct CalendarDate {
  int year = 0, month = 0, day = 0;
  bool valid() const;
  bool operator==(const CalendarDate&) const = default;
  auto operator<=>(const CalendarDate&) const = default;
};

struct Reception {
  CalendarDate date;                     // UTC
  int hour = 0, minute = 0, second = 0;  // UTC
  std::string khz;                       // "9580", "9580.5"
  std::string mode = "AM";
  std::string station, language, target, remarks;    // code page 437, cut to their widths
  std::string sinpo;                                 // "" or five digits 1 to 5
  std::optional<int> strength;                       // dB over S9, -999 to 9999
  std::optional<CalendarDate> qslSent, qslReceived;  // the card's dates; none: not yet
  bool operator==(const Reception&) const = default;
};

// Whether text is a SINPO: five digits, each 1 to 5.
bool IsSinpo(std::string_view text);
// Whether text is kHz as a record keeps it: digits with at most one point
// between digits, 1 to 10 characters, and above 0.
bool IsKhzText(std::string_view text);

// Whether text is a mode as a record keeps it: 1 to kModeWidth capital
// letters and digits ("AM", "USB", "SAM").
bool IsModeText(std::string_view text);

// "2026-12-22".
std::string DateText(const CalendarDate& d);
// "YYYY-MM-DD" as a date; nothing when it is not one (CalendarDate::valid).
std::optional<CalendarDate> DateOfText(std::string_view text);
// Sets r's date and time to the UTC instant `at`, to the second.
void SetHeardAt(Reception& r, std::chrono::sys_seconds at);

// What is wrong with r for its record, "" when nothing: a date or time that
// is no instant, a kHz that is no frequency, a SINPO that is not five
// digits 1 to 5, a strength out of its field, an empty mode or station, a
// QSL date that is no date. Text longer than its field is not wrong: it is
// cut.
std::string ReceptionProblem(const Reception& r);

// The record of r (kReceptionRecordSize bytes), which ReceptionProblem
// passes; texts longer than their fields are cut, trailing blanks of texts
// are not kept apart from the padding.
std::string EncodeReception(const Reception& r);

// The reception of a record's first kReceptionRecordSize - 2 bytes and the
// CR LF ending `record` (of at least kReceptionRecordSize bytes; the bytes
// in between belong to a later version and are not read). Nothing, with
// *why the first field that is not what its place holds, for a damaged one.
std::optional<Reception> DecodeReception(std::string_view record, std::string* why);
// The same into *r, whose strings keep their room from one record to the
// next; false (r partly filled) for a damaged one.
bool DecodeReceptionInto(std::string_view record, Reception* r, std::string* why);

}  // namespace logbook
