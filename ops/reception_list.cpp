/*
 * Decides which receptions pass a filter and writes a reception as a shell line, a narrower screen
 * line or a CSV row. Both line forms start from a run of blanks, and the helpers write into it at
 * fixed offsets without padding or a terminator, so column gaps are simply blanks left untouched.
 * QslStateOf serves the filter and both line forms. Only the CSV row converts texts to UTF-8.
 */
#include "ops/reception_list.h"

#include <cstdio>
#include <cstring>

#include "ops/log_query.h"
#include "platform/charset.h"
#include "platform/text_parts.h"

namespace ops {

namespace {

// n (0 or more) in the `width` bytes at to, as digits, zeros before it.
void PutDigits(char* to, int n, size_t width) {
  // Fills from the last digit backwards: 7 in width 2 gives "07", and digits beyond the width are
  // dropped from the front.
  for (size_t i = width; i > 0; --i, n /= 10) to[i - 1] = char('0' + n % 10);
}

// "2026-12-22" in the 10 bytes at to.
void PutDate(char* to, const logbook::CalendarDate& d) {
  PutDigits(to, d.year, 4);
  to[4] = '-';
  PutDigits(to + 5, d.month, 2);
  to[7] = '-';
  PutDigits(to + 8, d.day, 2);
}

// "2026-12-22 21:05:09" in the 19 bytes at to.
void PutDateTime(char* to, const logbook::Reception& r) {
  // The byte at to + 10, between date and time, is not written; it must already be a blank.
  PutDate(to, r.date);
  PutDigits(to + 11, r.hour, 2);
  to[13] = ':';
  PutDigits(to + 14, r.minute, 2);
  to[16] = ':';
  PutDigits(to + 17, r.second, 2);
}

// text, cut to width, at to.
void PutText(char* to, std::string_view text, size_t width) {
  // The cut keeps a long field out of the next column; a short one leaves the rest of its column
  // as it was.
  text = text.substr(0, width);
  std::memcpy(to, text.data(), text.size());
}

std::string TimeText(const logbook::Reception& r) {
  char s[16];
  std::snprintf(s, sizeof s, "%02d:%02d:%02d", r.hour, r.minute, r.second);
  return s;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside is doubled: say "hi" becomes "say ""hi""".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

QslState QslStateOf(const logbook::Reception& r) {
  // Received is tested first, so a reception with both dates counts as received, not sent.
  if (r.qslReceived) return QslState::kReceived;
  return r.qslSent ? QslState::kSent : QslState::kNone;
}

std::optional<QslState> QslStateOfName(std::string_view name) {
  const std::string n = platform::AsciiLower(name);
  if (n == "none") return QslState::kNone;
  if (n == "sent") return QslState::kSent;
  if (n == "received") return QslState::kReceived;
  return std::nullopt;
}

bool Passes(const logbook::Reception& r, const ReceptionFilter& f) {
  // Only the station is folded here; the filter's text must come already folded.
  if (f.find && !FoldedHolds(r.station, *f.find)) return false;
  if (f.khz) {
    const std::vector<Frequency> khz = FrequenciesOf(r.khz);
    // The kHz text must yield exactly one number; with none or several it cannot pass a range.
    if (khz.size() != 1 || khz[0].khz < f.khz->low || khz[0].khz > f.khz->high) return false;
  }
  if (f.since && r.date < *f.since) return false;
  return !f.qsl || QslStateOf(r) == *f.qsl;
}

std::string ReceptionLine(const logbook::Reception& r) {
  std::string line;
  AppendReceptionLine(line, r);
  return line;
}

void AppendReceptionLine(std::string& out, const logbook::Reception& r) {
  // The columns before the remarks have fixed places: blanks first, then
  // each field written into its place.
  constexpr size_t kDate = 0, kKhz = 20, kMode = 31, kStation = 40, kSinpo = 71, kStrength = 77,
                   kQsl = 82, kLanguage = 102, kTarget = 113, kRemarks = 124;
  // out may already hold earlier lines, so every position is counted from here.
  const size_t from = out.size();
  out.resize(from + kRemarks, ' ');
  // This pointer holds only while out does not grow, so every fixed column is written before the
  // remarks are appended.
  char* line = out.data() + from;
  PutDateTime(line + kDate, r);
  const std::string_view khz = std::string_view(r.khz).substr(0, 10);
  // Right-aligned: "9580.5" has 6 characters and starts 4 places into the column.
  PutText(line + kKhz + 10 - khz.size(), khz, 10);
  PutText(line + kMode, r.mode, 8);
  PutText(line + kStation, r.station, 30);
  PutText(line + kSinpo, r.sinpo, 5);
  if (r.strength) {
    char strength[16];
    std::snprintf(strength, sizeof strength, "%4d", *r.strength);
    PutText(line + kStrength, strength, 4);
  }
  switch (QslStateOf(r)) {
    case QslState::kReceived:
      // The longest state, 9 characters and a 10-character date, takes 19 of the 20 places before
      // the language, leaving one blank.
      PutText(line + kQsl, "received ", 9);
      PutDate(line + kQsl + 9, *r.qslReceived);
      break;
    case QslState::kSent:
      PutText(line + kQsl, "sent ", 5);
      PutDate(line + kQsl + 5, *r.qslSent);
      break;
    case QslState::kNone:
      line[kQsl] = '-';
      break;
  }
  PutText(line + kLanguage, r.language, 10);
  PutText(line + kTarget, r.target, 10);
  out += r.remarks;
  // With no remarks the cut runs back into the blank columns before them; it stops at from, so
  // earlier lines stay whole. No line end is added.
  size_t end = out.size();
  while (end > from && out[end - 1] == ' ') --end;
  out.resize(end);
}

std::string ReceptionScreenLine(const logbook::Reception& r) {
  // 76 columns in fixed places: date, time, kHz right-aligned in 8, mode
  // in 5, station in 30, SINPO in 5, the QSL state.
  constexpr size_t kDate = 0, kKhz = 20, kMode = 29, kStation = 35, kSinpo = 66, kQsl = 72,
                   kWidth = 76;
  // Unlike the shell line this one keeps its trailing blanks, so its length is the full width
  // whatever the fields hold.
  std::string out(kWidth, ' ');
  char* line = out.data();
  PutDateTime(line + kDate, r);
  const std::string_view khz = std::string_view(r.khz).substr(0, 8);
  PutText(line + kKhz + 8 - khz.size(), khz, 8);
  PutText(line + kMode, r.mode, 5);
  PutText(line + kStation, r.station, 30);
  PutText(line + kSinpo, r.sinpo, 5);
  // Indexed by the value of QslState, so the order here must follow the enumerators.
  constexpr const char* kStates[] = {"-", "sent", "rcvd"};
  PutText(line + kQsl, kStates[int(QslStateOf(r))], 4);
  return out;
}

std::string ReceptionCsvHeader() {
  return "date,time,khz,mode,station,language,target,sinpo,strength,remarks,qsl_sent,"
         "qsl_received\r\n";
}

std::string ReceptionCsvRow(const logbook::Reception& r, const platform::Charset& utf8) {
  // The order must match the names in ReceptionCsvHeader. An absent strength or date becomes an
  // empty field, so the later columns keep their places.
  const std::string fields[] = {DateText(r.date),
                                TimeText(r),
                                r.khz,
                                r.mode,
                                utf8.text(r.station),
                                utf8.text(r.language),
                                utf8.text(r.target),
                                r.sinpo,
                                r.strength ? std::to_string(*r.strength) : "",
                                utf8.text(r.remarks),
                                r.qslSent ? DateText(*r.qslSent) : "",
                                r.qslReceived ? DateText(*r.qslReceived) : ""};
  std::string row;
  for (const std::string& f : fields) row += CsvField(f) + ',';
  // Each field was followed by a comma; the last comma becomes the CR of the line end.
  row.back() = '\r';
  return row + '\n';
}

}  // namespace ops
