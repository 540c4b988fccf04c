// The receptions as the shell lists them: which pass the filters of
// orlx --heard, one aligned line each, or one CSV row each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "log/reception_record.h"
#include "ops/frequencies.h"
#include "platform/charset.h"

namespace ops {

// Where a reception's QSL card stands: none sent yet; sent and not come;
// come (whether or not one was sent).
enum class QslState { kNone, kSent, kReceived };
QslState QslStateOf(const logbook::Reception& r);
// "none", "sent" or "received" as typed (any case): the state; else nothing.
std::optional<QslState> QslStateOfName(std::string_view name);

// What orlx --heard asks; an absent filter takes every reception.
struct ReceptionFilter {
  std::optional<std::string> find;             // FoldedText of code page 437 text, in the station
  std::optional<KhzRange> khz;                 // the reception's kHz within, both ends included
  std::optional<logbook::CalendarDate> since;  // heard on that date or later
  std::optional<QslState> qsl;
};

// Whether r passes every filter f has.
bool Passes(const logbook::Reception& r, const ReceptionFilter& f);

// The line of a reception, in code page 437, its trailing blanks cut:
// "2026-12-22 21:05:09     9580.5 AM       B - Radio Nacional             45434  -12
// sent 2026-12-23 P          SAm        ID at 2100" — date and time UTC, kHz
// right-aligned in 10, mode in 8, station in 30, SINPO in 5 (blank when
// none), strength in 4 (blank when none), the QSL in 19 ("-", "sent
// DATE" or "received DATE"), language and target in 10 each, remarks.
std::string ReceptionLine(const logbook::Reception& r);
// The same added to the end of out, for a list made line by line.
void AppendReceptionLine(std::string& out, const logbook::Reception& r);

// The line of a reception in the full-screen list, 76 characters, in code
// page 437: "2026-12-22 21:05:09   9580.5 AM    B - Radio Nacional             45434
// sent" — date and time UTC, kHz right-aligned in 8, mode in 5, station in
// 30, SINPO in 5, the QSL's state in 4 ("-", "sent" or "rcvd"); a longer
// kHz or mode is cut.
std::string ReceptionScreenLine(const logbook::Reception& r);

// The CSV header row and the row of a reception (RFC 4180: a field with a
// comma, a quote, CR or LF quoted, its quotes doubled), texts in UTF-8,
// each ended by CR LF; utf8 is the UTF-8 set, made once for all the rows.
std::string ReceptionCsvHeader();
std::string ReceptionCsvRow(const logbook::Reception& r, const platform::Charset& utf8);

using logbook::DateText;

}  // namespace ops
