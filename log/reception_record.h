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
// Version 2, 236 bytes, has the same fields and before its CR LF where the
// broadcast came from (each blank when not known):
//   bytes 189-196  the transmitter's latitude, degrees: +DD.DDDD (south -)
//   bytes 197-205  its longitude, degrees: +DDD.DDDD (west -)
//   bytes 206-210  its distance from the listener, whole km, left-aligned
//   bytes 211-218  the listener's latitude, as the transmitter's
//   bytes 219-227  the listener's longitude
//   bytes 228-233  the listener's Maidenhead locator, 4 or 6 characters
//   bytes 234-235  CR LF
// A later version adds its fields before the CR LF and makes the record
// longer; the file's header says which (log/reception_file.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace logbook {

// The record of version 1, the shortest a file may have.
constexpr size_t kReceptionRecordSize = 191;
constexpr size_t kReceptionVersion2Size = 236;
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

// A place as a record keeps it: ten-thousandths of a degree, latitude
// -900000 .. 900000, longitude -1800000 .. 1800000.
struct RecordedPlace {
  int32_t lat = 0, lon = 0;
  bool operator==(const RecordedPlace&) const = default;
};

// The place of degrees, rounded to the ten-thousandth.
RecordedPlace RecordedPlaceOf(double lat, double lon);

struct Reception {
  CalendarDate date;                     // UTC
  int hour = 0, minute = 0, second = 0;  // UTC
  std::string khz;                       // "9580", "9580.5"
  std::string mode = "AM";
  std::string station, language, target, remarks;    // code page 437, cut to their widths
  std::string sinpo;                                 // "" or five digits 1 to 5
  std::optional<int> strength;                       // dB over S9, -999 to 9999
  std::optional<CalendarDate> qslSent, qslReceived;  // the card's dates; none: not yet
  // Version 2: where it came from, and where it was heard; none: not known.
  std::optional<RecordedPlace> transmitter;
  std::optional<int> distanceKm;  // 0 .. 99999
  std::optional<RecordedPlace> listener;
  std::string locator;  // the listener's locator as given: "", 4 or 6 letters and digits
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

// The record of r (kReceptionRecordSize bytes, version 1: the fields of
// version 2 are not in it), which ReceptionProblem passes; texts longer
// than their fields are cut, trailing blanks of texts are not kept apart
// from the padding.
std::string EncodeReception(const Reception& r);

// Whether r has a field only version 2 keeps (a place, a distance, a locator).
bool HasVersion2Fields(const Reception& r);
// The record of r in version 2 (kReceptionVersion2Size bytes), as
// EncodeReception makes version 1's.
std::string EncodeReceptionVersion2(const Reception& r);

// The reception of a record's first kReceptionRecordSize - 2 bytes, and of
// version 2's fields when it has at least kReceptionVersion2Size bytes (else
// they are none), and the CR LF ending `record` (of at least
// kReceptionRecordSize bytes; the bytes in between belong to a later
// version and are not read). Nothing, with
// *why the first field that is not what its place holds, for a damaged one.
std::optional<Reception> DecodeReception(std::string_view record, std::string* why);
// The same into *r, whose strings keep their room from one record to the
// next; false (r partly filled) for a damaged one.
bool DecodeReceptionInto(std::string_view record, Reception* r, std::string* why);

}  // namespace logbook
