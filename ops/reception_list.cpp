#include "ops/reception_list.h"

#include <cstdio>

#include "ops/log_query.h"
#include "platform/charset.h"
#include "platform/text_parts.h"

namespace ops {

namespace {

// text padded with blanks to width (or cut there), right-aligned or not.
std::string Column(std::string_view text, size_t width, bool right = false) {
  text = text.substr(0, width);
  const std::string pad(width - text.size(), ' ');
  return right ? pad + std::string(text) : std::string(text) + pad;
}

std::string QslText(const logbook::Reception& r) {
  switch (QslStateOf(r)) {
    case QslState::kReceived:
      return "received " + DateText(*r.qslReceived);
    case QslState::kSent:
      return "sent " + DateText(*r.qslSent);
    case QslState::kNone:
      break;
  }
  return "-";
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
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

QslState QslStateOf(const logbook::Reception& r) {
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
  if (f.find && FoldedText(r.station).find(*f.find) == std::string::npos) return false;
  if (f.khz) {
    const std::vector<Frequency> khz = FrequenciesOf(r.khz);
    if (khz.size() != 1 || khz[0].khz < f.khz->low || khz[0].khz > f.khz->high) return false;
  }
  if (f.since && r.date < *f.since) return false;
  return !f.qsl || QslStateOf(r) == *f.qsl;
}

std::string ReceptionLine(const logbook::Reception& r) {
  std::string line = DateText(r.date) + ' ' + TimeText(r) + ' ' + Column(r.khz, 10, true) + ' ' +
                     Column(r.mode, 8) + ' ' + Column(r.station, 30) + ' ' + Column(r.sinpo, 5) +
                     ' ' + Column(r.strength ? std::to_string(*r.strength) : "", 4, true) + ' ' +
                     Column(QslText(r), 19) + ' ' + Column(r.language, 10) + ' ' +
                     Column(r.target, 10) + ' ' + r.remarks;
  return std::string(platform::TrimTrailingBlanks(line, " "));
}

std::string ReceptionCsvHeader() {
  return "date,time,khz,mode,station,language,target,sinpo,strength,remarks,qsl_sent,"
         "qsl_received\r\n";
}

std::string ReceptionCsvRow(const logbook::Reception& r, const platform::Charset& utf8) {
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
  row.back() = '\r';
  return row + '\n';
}

std::string DateText(const logbook::CalendarDate& d) {
  char s[16];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d", d.year, d.month, d.day);
  return s;
}

}  // namespace ops
