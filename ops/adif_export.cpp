/*
 * Builds ADIF text from receptions: AdifHeader gives the opening and AdifRecord one record, both
 * returned as strings for the caller to write. Fields go through AddField, which counts bytes and
 * drops empty data, so code page 437 text passes AsciiText first. A reception's kHz text is used
 * twice: MhzOfKhz moves its point for FREQ, and AdifBand looks up its parsed number for BAND.
 * Nothing is kept between calls but the caller's count of unmapped characters.
 */
#include "ops/adif_export.h"

#include <cstdio>

#include "ops/frequencies.h"
#include "platform/cp437.h"

namespace ops {

namespace {

// ADIF's bands, lower and upper edge in kHz, both included.
struct Band {
  const char* name;
  double low, high;
};
// The bands do not overlap, so their order decides nothing: 5m starts at 54000.001 because 54000
// itself belongs to 6m.
constexpr Band kBands[] = {
    {"2190m", 135.7, 137.8},
    {"630m", 472, 479},
    {"560m", 501, 504},
    {"160m", 1800, 2000},
    {"80m", 3500, 4000},
    {"60m", 5060, 5450},
    {"40m", 7000, 7300},
    {"30m", 10100, 10150},
    {"20m", 14000, 14350},
    {"17m", 18068, 18168},
    {"15m", 21000, 21450},
    {"12m", 24890, 24990},
    {"10m", 28000, 29700},
    {"8m", 40000, 45000},
    {"6m", 50000, 54000},
    {"5m", 54000.001, 69900},
    {"4m", 70000, 71000},
    {"2m", 144000, 148000},
    {"1.25m", 222000, 225000},
    {"70cm", 420000, 450000},
    {"33cm", 902000, 928000},
    {"23cm", 1240000, 1300000},
    {"13cm", 2300000, 2450000},
    {"9cm", 3300000, 3500000},
    {"6cm", 5650000, 5925000},
    {"3cm", 10000000, 10500000},
    {"1.25cm", 24000000, 24250000},
    {"6mm", 47000000, 47200000},
    {"4mm", 75500000, 81000000},
    {"2.5mm", 119980000, 123000000},
    {"2mm", 134000000, 149000000},
    {"1mm", 241000000, 250000000},
    {"submm", 300000000, 7500000000},
};

// A receiver's mode as ADIF names it: its MODE and SUBMODE.
struct ModeName {
  const char* logged;
  const char* mode;
  const char* submode;
};
constexpr ModeName kModes[] = {
    {"AM", "AM", ""},          {"SAM", "AM", ""},     {"SAL", "AM", ""},
    {"SAH", "AM", ""},         {"AMS", "AM", ""},     {"DSB", "AM", ""},
    {"USB", "SSB", "USB"},     {"LSB", "SSB", "LSB"}, {"ECSSUSB", "SSB", "USB"},
    {"ECSSLSB", "SSB", "LSB"}, {"CW", "CW", ""},      {"CWR", "CW", ""},
    {"FM", "FM", ""},          {"WFM", "FM", ""},     {"RTTY", "RTTY", ""},
    {"RTTYR", "RTTY", ""},
};

const ModeName* ModeNameOf(std::string_view logged) {
  // The match is exact, capitals included, so "usb" finds nothing and its record gets no MODE. The
  // result points into the table and stays valid.
  for (const ModeName& m : kModes)
    if (logged == m.logged) return &m;
  return nullptr;
}

// One field, left out when it has no data.
void AddField(std::string& out, std::string_view name, std::string_view data) {
  // Callers rely on this to pass an empty submode, language or remark untested.
  if (data.empty()) return;
  out += '<';
  out += name;
  // The count covers the data alone, not the blank after it: FREQ of 9.58 becomes "<FREQ:4>9.58 ".
  // Readers step over data by this count, so remarks may hold a '<'.
  out += ':' + std::to_string(data.size()) + '>';
  out += data;
  out += ' ';
}

std::string AdifDate(const logbook::CalendarDate& d) {
  char s[16];
  std::snprintf(s, sizeof s, "%04d%02d%02d", d.year, d.month, d.day);
  return s;
}

}  // namespace

std::string AdifLocation(int32_t tenThousandths, bool latitude) {
  // The sign moves into the hemisphere letter and must be gone before the / and % below, which
  // would keep it. Zero counts as N or E.
  const int32_t a = tenThousandths < 0 ? -tenThousandths : tenThousandths;
  const char hemisphere =
      latitude ? (tenThousandths < 0 ? 'S' : 'N') : (tenThousandths < 0 ? 'W' : 'E');
  // A ten-thousandth of a degree is six thousandths of a minute.
  const int32_t minutes = (a % 10000) * 6;
  char s[24];
  // Whole numbers throughout, so minutes never round up to 60: 525208 leaves 5208, times 6 is
  // 31248, written "N052 31.248"; the largest remainder, 9999, gives 59.994.
  std::snprintf(s, sizeof s, "%c%03d %02d.%03d", hemisphere, int(a / 10000), int(minutes / 1000),
                int(minutes % 1000));
  return s;
}

std::string AdifHeader(std::string_view programVersion, const logbook::CalendarDate& date, int hour,
                       int minute, int second) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d", hour, minute, second);
  // Some text must come before the first tag, since an ADI file that opens with '<' is read as
  // having no header.
  std::string out = "Receptions of ORLX, a log book for shortwave listeners\r\n";
  AddField(out, "ADIF_VER", "3.1.4");
  AddField(out, "PROGRAMID", "ORLX");
  AddField(out, "PROGRAMVERSION", programVersion);
  AddField(out, "CREATED_TIMESTAMP", AdifDate(date) + ' ' + time);
  return out + "<EOH>\r\n";
}

std::string MhzOfKhz(std::string_view khz) {
  const size_t point = khz.find('.');
  std::string whole(khz.substr(0, point));
  const std::string decimals(point == std::string_view::npos ? "" : khz.substr(point + 1));
  // Padding to four digits leaves at least one before the point: "153" becomes "0153", then "0"
  // and "153".
  whole.insert(0, std::string(whole.size() < 4 ? 4 - whole.size() : 0, '0'));
  std::string mhz = whole.substr(0, whole.size() - 3);
  // The last three digits and the old decimals run together: "580" and "5" of "9580.5" make
  // "5805". Working on text keeps the digits as logged, where a double could round.
  std::string fraction = whole.substr(whole.size() - 3) + decimals;
  while (mhz.size() > 1 && mhz[0] == '0') mhz.erase(0, 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return fraction.empty() ? mhz : mhz + '.' + fraction;
}

std::optional<std::string_view> AdifBand(double khz) {
  for (const Band& b : kBands)
    if (khz >= b.low && khz <= b.high) return b.name;
  return std::nullopt;
}

std::string AsciiText(std::string_view cp437, platform::Transliterator& rules, int* unmapped) {
  std::string out;
  for (char c : cp437) {
    const uint8_t code = uint8_t(c);
    // Printable ASCII is the same in code page 437 and passes as it is; control codes and 7F go to
    // the rules like accented letters.
    if (code >= 0x20 && code < 0x7F) {
      out += c;
      continue;
    }
    const std::string form = rules.cp437Of(platform::Cp437ToUnicode(code));
    if (form.empty()) {
      out += '?';
      // Added to and not reset here, so one counter can run over many fields and records; the
      // caller sets its start.
      ++*unmapped;
    } else {
      out += form;
    }
  }
  return out;
}

std::string AdifRecord(const logbook::Reception& r, platform::Transliterator& rules,
                       int* unmapped) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d", r.hour, r.minute, r.second);
  std::string out;
  AddField(out, "QSO_DATE", AdifDate(r.date));
  AddField(out, "TIME_ON", time);
  AddField(out, "FREQ", MhzOfKhz(r.khz));
  const std::vector<Frequency> khz = FrequenciesOf(r.khz);
  if (!khz.empty())
    if (const std::optional<std::string_view> band = AdifBand(khz[0].khz))
      AddField(out, "BAND", *band);
  const std::string mode = AsciiText(r.mode, rules, unmapped);
  const ModeName* named = ModeNameOf(mode);
  if (named) {
    AddField(out, "MODE", named->mode);
    AddField(out, "SUBMODE", named->submode);
  }
  AddField(out, "NAME", AsciiText(r.station, rules, unmapped));
  AddField(out, "SWL", "Y");
  AddField(out, "RST_SENT", r.sinpo);
  AddField(out, "COMMENT", AsciiText(r.remarks, rules, unmapped));
  AddField(out, "QSL_SENT", r.qslSent ? "Y" : "N");
  if (r.qslSent) AddField(out, "QSLSDATE", AdifDate(*r.qslSent));
  AddField(out, "QSL_RCVD", r.qslReceived ? "Y" : "N");
  if (r.qslReceived) AddField(out, "QSLRDATE", AdifDate(*r.qslReceived));
  // SAM went out as MODE AM, so its logged name is kept here, while USB equals its SUBMODE and
  // adds nothing. For a mode without an ADIF name this is its only trace in the record.
  if (!named || (mode != named->mode && mode != named->submode))
    AddField(out, "APP_ORLX_MODE", mode);
  AddField(out, "APP_ORLX_LANGUAGE", AsciiText(r.language, rules, unmapped));
  AddField(out, "APP_ORLX_TARGET", AsciiText(r.target, rules, unmapped));
  if (r.strength) AddField(out, "APP_ORLX_STRENGTH", std::to_string(*r.strength));
  if (r.transmitter) {
    AddField(out, "LAT", AdifLocation(r.transmitter->lat, true));
    AddField(out, "LON", AdifLocation(r.transmitter->lon, false));
  }
  if (r.distanceKm) AddField(out, "DISTANCE", std::to_string(*r.distanceKm));
  if (!r.locator.empty()) {
    AddField(out, "MY_GRIDSQUARE", r.locator);
  } else if (r.listener) {
    AddField(out, "MY_LAT", AdifLocation(r.listener->lat, true));
    AddField(out, "MY_LON", AdifLocation(r.listener->lon, false));
  }
  return out + "<EOR>\r\n";
}

}  // namespace ops
