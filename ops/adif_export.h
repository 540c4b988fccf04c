// The receptions as an ADIF 3.1 ADI file, for the loggers that read one:
// a header, then one record per reception, every field <NAME:LENGTH>DATA
// with LENGTH the true byte length of DATA, all of it ASCII.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "log/reception_record.h"
#include "platform/charset.h"

namespace ops {

// The header: a line of text, then ADIF_VER, PROGRAMID ORLX,
// PROGRAMVERSION and CREATED_TIMESTAMP ("YYYYMMDD HHMMSS", UTC), <EOH>.
std::string AdifHeader(std::string_view programVersion, const logbook::CalendarDate& date, int hour,
                       int minute, int second);

// kHz as ADIF's FREQ writes MHz, by moving the point, with no trailing
// zeros: "9580" gives "9.58", "9580.5" "9.5805", "153" "0.153", "26000"
// "26". kHz must be IsKhzText.
std::string MhzOfKhz(std::string_view khz);

// The ADIF band a frequency lies in ("40m" for 7200 kHz), from ADIF's band
// table; nothing outside its bands (most broadcast bands are).
std::optional<std::string_view> AdifBand(double khz);

// Code page 437 text in ASCII: each character outside it as its nearest
// ASCII form by `rules` (a Transliterator into ASCII: é "e", Ç "C", ß
// "ss"), one without a form as "?", counted in *unmapped.
std::string AsciiText(std::string_view cp437, platform::Transliterator& rules, int* unmapped);

// A latitude (`latitude`) or longitude in ten-thousandths of a degree as
// ADIF's Location writes it, XDDD MM.MMM: N or S (E or W), three digits of
// degrees, the minutes to the thousandth ("N052 31.248", "W074 00.360").
std::string AdifLocation(int32_t tenThousandths, bool latitude);

// The record of a reception, ended by <EOR> and CR LF: QSO_DATE, TIME_ON
// (HHMMSS), FREQ (MHz), BAND where there is one, MODE (and SUBMODE) as
// ADIF names the mode (SAM and the other synchronous AM modes are AM, USB
// and LSB are SSB; a mode ADIF has no name for gives no MODE), NAME the
// station, SWL Y, RST_SENT the SINPO, COMMENT the remarks, QSL_SENT and
// QSL_RCVD Y or N with QSLSDATE and QSLRDATE, and APP_ORLX_MODE (the mode
// as logged, where MODE does not say it), APP_ORLX_LANGUAGE,
// APP_ORLX_TARGET and APP_ORLX_STRENGTH; where it came from, LAT and LON
// of the transmitter, DISTANCE in km, and the listener's place,
// MY_GRIDSQUARE when it was given as a locator, else MY_LAT and MY_LON; a
// field with no data is left out. Characters outside ASCII as AsciiText gives them.
std::string AdifRecord(const logbook::Reception& r, platform::Transliterator& rules, int* unmapped);

}  // namespace ops
