#include "ops/reception_list.h"

#include <cstdio>

#include "ops/log_query.h"
#include "platform/charset.h"
#include "platform/text_parts.h"

namespace ops {

namespace {

// n (0 or more) in `width` digits, zeros before it, then `after`.
void AppendDigits(std::string& out, int n, size_t width, char after) {
  const size_t at = out.size();
  out.append(width, '0');
  for (size_t i = width; i > 0 && n > 0; --i, n /= 10) out[at + i - 1] = char('0' + n % 10);
  out += after;
}

// text cut or padded with blanks to width, then a blank.
void AppendColumn(std::string& out, std::string_view text, size_t width) {
  text = text.substr(0, width);
  out += text;
  out.append(width - text.size() + 1, ' ');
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
  std::string line;
  AppendReceptionLine(line, r);
  return line;
}

void AppendReceptionLine(std::string& out, const logbook::Reception& r) {
  const size_t from = out.size();
  AppendDigits(out, r.date.year, 4, '-');
  AppendDigits(out, r.date.month, 2, '-');
  AppendDigits(out, r.date.day, 2, ' ');
  AppendDigits(out, r.hour, 2, ':');
  AppendDigits(out, r.minute, 2, ':');
  AppendDigits(out, r.second, 2, ' ');
  const std::string_view khz = std::string_view(r.khz).substr(0, 10);
  out.append(10 - khz.size(), ' ');
  out += khz;
  out += ' ';
  AppendColumn(out, r.mode, 8);
  AppendColumn(out, r.station, 30);
  AppendColumn(out, r.sinpo, 5);
  char strength[8] = "";
  if (r.strength) std::snprintf(strength, sizeof strength, "%4d", *r.strength);
  AppendColumn(out, strength, 4);
  switch (QslStateOf(r)) {
    case QslState::kReceived:
      AppendColumn(out, "received " + DateText(*r.qslReceived), 19);
      break;
    case QslState::kSent:
      AppendColumn(out, "sent " + DateText(*r.qslSent), 19);
      break;
    case QslState::kNone:
      AppendColumn(out, "-", 19);
      break;
  }
  AppendColumn(out, r.language, 10);
  AppendColumn(out, r.target, 10);
  out += r.remarks;
  size_t end = out.size();
  while (end > from && out[end - 1] == ' ') --end;
  out.resize(end);
}

std::string ReceptionScreenLine(const logbook::Reception& r) {
  std::string out;
  AppendDigits(out, r.date.year, 4, '-');
  AppendDigits(out, r.date.month, 2, '-');
  AppendDigits(out, r.date.day, 2, ' ');
  AppendDigits(out, r.hour, 2, ':');
  AppendDigits(out, r.minute, 2, ':');
  AppendDigits(out, r.second, 2, ' ');
  const std::string_view khz = std::string_view(r.khz).substr(0, 8);
  out.append(8 - khz.size(), ' ');
  out += khz;
  out += ' ';
  AppendColumn(out, r.mode, 5);
  AppendColumn(out, r.station, 30);
  AppendColumn(out, r.sinpo, 5);
  constexpr const char* kStates[] = {"-", "sent", "rcvd"};
  out += kStates[int(QslStateOf(r))];
  out.resize(76, ' ');
  return out;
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

}  // namespace ops
