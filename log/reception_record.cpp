/*
 * Turns a reception into a fixed-width text record and back: 191 bytes, or 236 with the places,
 * distance and locator. Encoding lays texts over a record of blanks and checks nothing, so a
 * reception has to pass ReceptionProblem before it is encoded. Decoding cuts the same places out,
 * turns them into values and ends with ReceptionProblem too, so both directions keep one set of
 * rules. The longer encoding is built on the shorter one, and decoding picks the layout by the
 * record's length alone.
 */
#include "log/reception_record.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace logbook {

namespace {

// Where each field lies in the record.
struct Field {
  size_t at, width;
};
// These places are the format on disk: moving or widening a field makes records already written
// read wrongly.
constexpr Field kDate{0, 8}, kTime{8, 6}, kKhz{14, kKhzWidth}, kMode{24, kModeWidth},
    kStation{32, kStationWidth}, kLanguage{62, kLanguageWidth}, kTarget{72, kTargetWidth},
    kSinpo{82, 5}, kStrength{87, 4}, kRemarks{91, kRemarksWidth}, kSentFlag{171, 1},
    kSentDate{172, 8}, kReceivedFlag{180, 1}, kReceivedDate{181, 8}, kEnd{189, 2};
// 189 + 2 = 191. Only the last field is tied to the size, so a gap or an overlap among the earlier
// ones still compiles.
static_assert(kEnd.at + kEnd.width == kReceptionRecordSize);
// Version 2's, from the end of version 1's.
constexpr Field kTxLat{189, 8}, kTxLon{197, 9}, kDistance{206, 5}, kMyLat{211, 8}, kMyLon{219, 9},
    kMyLocator{228, 6}, kEnd2{234, 2};
// 234 + 2 = 236. The first of these fields starts at 189, where a shorter record has its CR LF.
static_assert(kEnd2.at + kEnd2.width == kReceptionVersion2Size);

// Empty text is refused too, so a sign with nothing after it does not read as 0.
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Checks nothing: the callers pass text that Digits accepted, at most five characters long, so the
// sum cannot overflow an int.
int Number(std::string_view digits) {
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// Eight blanks at a time first, compared as one word: most of a field is
// often its padding.
std::string_view TrailingBlanksCut(std::string_view s) {
  constexpr uint64_t kEight = 0x2020202020202020;
  // memcpy, because the last eight bytes may lie at any alignment; their order does not matter, as
  // all eight are compared with the same blank. "AM" and eight blanks lose one word here; up to
  // seven blanks are left to the loop below.
  for (uint64_t word = 0; s.size() >= sizeof word; s.remove_suffix(sizeof word)) {
    std::memcpy(&word, s.data() + s.size() - sizeof word, sizeof word);
    if (word != kEight) break;
  }
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Writes exactly the field's width: longer text is cut, shorter text is filled up with blanks, and
// the neighbours stay untouched. The record must already reach past the field.
void Put(std::string& record, Field f, std::string_view text) {
  for (size_t i = 0; i < f.width; ++i) record[f.at + i] = i < text.size() ? text[i] : ' ';
}

std::string DateDigits(const CalendarDate& d) {
  char s[16];
  std::snprintf(s, sizeof s, "%04d%02d%02d", d.year, d.month, d.day);
  return s;
}

// A YYYYMMDD field: the date, or nothing when it is none.
std::optional<CalendarDate> DateOfDigits(std::string_view s) {
  if (s.size() != 8 || !Digits(s)) return std::nullopt;
  const CalendarDate d{Number(s.substr(0, 4)), Number(s.substr(4, 2)), Number(s.substr(6, 2))};
  // Digits alone are not enough: 20230230 gets this far and is refused here.
  if (!d.valid()) return std::nullopt;
  return d;
}

// A strength field: blank, or an optional sign and 1 to 4 digits.
bool StrengthOf(std::string_view s, std::optional<int>* out) {
  // Blanks go from both ends, so "-45 " and " -45" both give -45, while "- 45" is refused.
  s = TrailingBlanksCut(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  if (s.empty()) {
    // Blank means no strength, which is not the same as 0. The reset matters because *out may
    // still hold the value of the record decoded before.
    out->reset();
    return true;
  }
  const bool negative = s.front() == '-';
  if (s.front() == '-' || s.front() == '+') s.remove_prefix(1);
  if (!Digits(s)) return false;
  *out = negative ? -Number(s) : Number(s);
  return true;
}

// A QSL's flag and date fields: N with a blank date, or Y with a date.
bool QslOf(std::string_view flag, std::string_view date, std::optional<CalendarDate>* out) {
  if (flag == "N") {
    out->reset();
    // N beside a date is damage, not a date to ignore; otherwise a rewrite of the record would
    // lose it.
    return TrailingBlanksCut(date).empty();
  }
  if (flag != "Y") return false;
  *out = DateOfDigits(date);
  return out->has_value();
}

// Degrees in ten-thousandths as a field: +DD.DDDD or +DDD.DDDD.
std::string DegreesText(int32_t tenThousandths, int integerDigits) {
  // The sign is printed apart from the magnitude, as the whole degrees cannot carry it below one
  // degree: -5000 becomes "-00.5000", though -5000 / 10000 is 0.
  const int32_t a = tenThousandths < 0 ? -tenThousandths : tenThousandths;
  char s[24];
  std::snprintf(s, sizeof s, "%c%0*d.%04d", tenThousandths < 0 ? '-' : '+', integerDigits,
                int(a / 10000), int(a % 10000));
  return s;
}

// A degrees field: blank (none), or its sign, integerDigits digits, a point
// and four digits, within most (ten-thousandths).
bool DegreesOf(std::string_view s, int integerDigits, int32_t most, std::optional<int32_t>* out) {
  if (TrailingBlanksCut(s).empty()) {
    out->reset();
    return true;
  }
  const size_t digits = size_t(integerDigits);
  // The six are the sign, the point and four decimals: 8 bytes for a latitude, 9 for a longitude,
  // the full width of their fields.
  if (s.size() != digits + 6 || (s[0] != '+' && s[0] != '-') || s[digits + 1] != '.' ||
      !Digits(s.substr(1, digits)) || !Digits(s.substr(digits + 2, 4)))
    return false;
  // "+51.5074" gives 51 * 10000 + 5074 = 515074. The limit is held against the magnitude, so one
  // bound serves both signs, and 90.0000 itself passes.
  const int32_t v = Number(s.substr(1, digits)) * 10000 + Number(s.substr(digits + 2, 4));
  if (v > most) return false;
  *out = s[0] == '-' ? -v : v;
  return true;
}

bool PlaceOf(std::string_view lat, std::string_view lon, std::optional<RecordedPlace>* out) {
  std::optional<int32_t> la, lo;
  if (!DegreesOf(lat, 2, 900000, &la) || !DegreesOf(lon, 3, 1800000, &lo)) return false;
  // Half a place is damage: both coordinates are there or both are blank. *out is untouched when
  // this fails.
  if (la.has_value() != lo.has_value()) return false;
  if (la)
    *out = RecordedPlace{*la, *lo};
  else
    out->reset();
  return true;
}

bool PlaceInRange(const RecordedPlace& p) {
  return p.lat >= -900000 && p.lat <= 900000 && p.lon >= -1800000 && p.lon <= 1800000;
}

// Empty passes, as the locator is optional; otherwise only the length and the kind of characters
// count, not their order.
bool IsLocatorText(std::string_view s) {
  if (s.empty()) return true;
  if (s.size() != 4 && s.size() != 6) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

RecordedPlace RecordedPlaceOf(double lat, double lon) {
  return {int32_t(std::lround(lat * 10000)), int32_t(std::lround(lon * 10000))};
}

// Asks whether a value is present, not what it is: a distance of 0 km counts. AppendReception goes
// by this when it decides whether a file must become version 2.
bool HasVersion2Fields(const Reception& r) {
  return r.transmitter || r.distanceKm || r.listener || !r.locator.empty();
}

std::string EncodeReceptionVersion2(const Reception& r) {
  std::string record = EncodeReception(r);
  record.resize(kEnd.at);  // version 1's fields without their line end
  // Blank is how each added field says "none", so what the reception lacks needs no writing below.
  record.resize(kReceptionVersion2Size, ' ');
  if (r.transmitter) {
    Put(record, kTxLat, DegreesText(r.transmitter->lat, 2));
    Put(record, kTxLon, DegreesText(r.transmitter->lon, 3));
  }
  if (r.distanceKm) Put(record, kDistance, std::to_string(*r.distanceKm));
  if (r.listener) {
    Put(record, kMyLat, DegreesText(r.listener->lat, 2));
    Put(record, kMyLon, DegreesText(r.listener->lon, 3));
  }
  Put(record, kMyLocator, r.locator);
  Put(record, kEnd2, "\r\n");
  return record;
}

bool CalendarDate::valid() const {
  using namespace std::chrono;
  // The year's bounds keep it at the four digits its field has. Month and day are compared as
  // signed numbers as well, because a negative one cast to unsigned could wrap round to one that
  // exists.
  return year >= 1900 && year <= 9999 &&
         year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                        std::chrono::day(unsigned(day))}
             .ok() &&
         month >= 1 && day >= 1;
}

bool IsSinpo(std::string_view text) {
  if (text.size() != 5) return false;
  for (char c : text)
    if (c < '1' || c > '5') return false;
  return true;
}

// The number stays text, so "6070" and "6070.0" are both kept as typed. "0.5" passes; "0.0" does
// not, as some digit must be above zero.
bool IsKhzText(std::string_view text) {
  if (text.empty() || text.size() > kKhzWidth) return false;
  bool point = false, aboveZero = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      // One point, with digits on both sides.
      if (point || i == 0 || i + 1 == text.size()) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    } else {
      aboveZero = aboveZero || c != '0';
    }
  }
  return aboveZero;
}

// Stricter than ReceptionProblem, which only wants the mode not blank: a record with a lower-case
// mode still decodes.
bool IsModeText(std::string_view text) {
  return !text.empty() && text.size() <= kModeWidth &&
         text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string_view::npos;
}

std::string DateText(const CalendarDate& d) {
  char s[16];
  std::snprintf(s, sizeof s, "%04d-%02d-%02d", d.year, d.month, d.day);
  return s;
}

// Takes only the full form that DateText writes: "2024-03-07" passes, "2024-3-7" does not.
std::optional<CalendarDate> DateOfText(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-' || !Digits(s.substr(0, 4)) ||
      !Digits(s.substr(5, 2)) || !Digits(s.substr(8, 2)))
    return std::nullopt;
  const CalendarDate d{Number(s.substr(0, 4)), Number(s.substr(5, 2)), Number(s.substr(8, 2))};
  if (!d.valid()) return std::nullopt;
  return d;
}

void SetHeardAt(Reception& r, std::chrono::sys_seconds at) {
  // floor goes to the earlier midnight even before 1970, so the time of day below is never
  // negative: one second before the epoch is 1969-12-31 23:59:59.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day ymd(day);
  r.date = {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day()))};
  const std::chrono::hh_mm_ss<std::chrono::seconds> t(at - day);
  r.hour = int(t.hours().count());
  r.minute = int(t.minutes().count());
  r.second = int(t.seconds().count());
}

// Returns the first thing wrong, "" when nothing is. A rule made stricter here also turns records
// already on disk that break it into damaged ones, since decoding ends with this check.
std::string ReceptionProblem(const Reception& r) {
  if (!r.date.valid()) return "the date is no date";
  if (r.hour < 0 || r.hour > 23 || r.minute < 0 || r.minute > 59 || r.second < 0 || r.second > 59)
    return "the time is no time of day";
  if (!IsKhzText(r.khz)) return "the kHz \"" + r.khz + "\" is no frequency";
  if (TrailingBlanksCut(r.mode).empty()) return "the mode is empty";
  if (TrailingBlanksCut(r.station).empty()) return "the station is empty";
  if (!r.sinpo.empty() && !IsSinpo(r.sinpo))
    return "the SINPO \"" + r.sinpo + "\" is not five digits 1 to 5";
  // The bounds are what four characters hold, the minus sign taking one of them.
  if (r.strength && (*r.strength < -999 || *r.strength > 9999))
    return "the strength does not fit its field";
  if (r.qslSent && !r.qslSent->valid()) return "the date the QSL was sent is no date";
  if (r.qslReceived && !r.qslReceived->valid()) return "the date the QSL came is no date";
  if (r.transmitter && !PlaceInRange(*r.transmitter)) return "the transmitter's place is no place";
  if (r.listener && !PlaceInRange(*r.listener)) return "the listener's place is no place";
  if (r.distanceKm && (*r.distanceKm < 0 || *r.distanceKm > 99999))
    return "the distance does not fit its field";
  if (!IsLocatorText(r.locator)) return "the locator is not 4 or 6 letters and digits";
  return "";
}

std::string EncodeReception(const Reception& r) {
  std::string record(kReceptionRecordSize, ' ');
  Put(record, kDate, DateDigits(r.date));
  char time[16];
  std::snprintf(time, sizeof time, "%02d%02d%02d", r.hour, r.minute, r.second);
  Put(record, kTime, time);
  Put(record, kKhz, r.khz);
  Put(record, kMode, r.mode);
  Put(record, kStation, r.station);
  Put(record, kLanguage, r.language);
  Put(record, kTarget, r.target);
  Put(record, kSinpo, r.sinpo);
  if (r.strength) Put(record, kStrength, std::to_string(*r.strength));
  Put(record, kRemarks, r.remarks);
  // The flag is written even without a QSL, because a blank one is refused when the record is
  // read.
  Put(record, kSentFlag, r.qslSent ? "Y" : "N");
  if (r.qslSent) Put(record, kSentDate, DateDigits(*r.qslSent));
  Put(record, kReceivedFlag, r.qslReceived ? "Y" : "N");
  if (r.qslReceived) Put(record, kReceivedDate, DateDigits(*r.qslReceived));
  Put(record, kEnd, "\r\n");
  return record;
}

std::optional<Reception> DecodeReception(std::string_view record, std::string* why) {
  Reception r;
  if (!DecodeReceptionInto(record, &r, why)) return std::nullopt;
  return r;
}

// Fills *out field by field, so after a false it holds a mix of this record and the one before and
// must not be used. On success each optional has been set or reset, and nothing of an earlier
// record remains.
bool DecodeReceptionInto(std::string_view record, Reception* out, std::string* why) {
  auto field = [record](Field f) { return record.substr(f.at, f.width); };
  // Resized and copied into: lighter than assign, which must allow for
  // the text lying in the string itself.
  auto text = [&](Field f, std::string& to) {
    const std::string_view t = TrailingBlanksCut(field(f));
    to.resize(t.size());
    std::memcpy(to.data(), t.data(), t.size());
  };
  auto fail = [why](const char* what) {
    *why = what;
    return false;
  };
  // Must come before any field is cut out: substr throws when a field starts past the end.
  if (record.size() < kReceptionRecordSize) return fail("the record is short");
  // Looks at the record's own last two bytes, not at a fixed place, so longer records of later
  // versions pass.
  if (record.substr(record.size() - 2) != "\r\n") return fail("no CR LF at its end");
  Reception& r = *out;
  const std::optional<CalendarDate> date = DateOfDigits(field(kDate));
  if (!date) return fail("the date is no date");
  r.date = *date;
  const std::string_view time = field(kTime);
  // Only digits are asked for here; an hour of 25 is caught by ReceptionProblem at the end.
  if (!Digits(time)) return fail("the time is no time of day");
  r.hour = Number(time.substr(0, 2));
  r.minute = Number(time.substr(2, 2));
  r.second = Number(time.substr(4, 2));
  text(kKhz, r.khz);
  text(kMode, r.mode);
  text(kStation, r.station);
  text(kLanguage, r.language);
  text(kTarget, r.target);
  text(kSinpo, r.sinpo);
  text(kRemarks, r.remarks);
  if (!StrengthOf(field(kStrength), &r.strength)) return fail("the strength is no number");
  if (!QslOf(field(kSentFlag), field(kSentDate), &r.qslSent))
    return fail("the QSL sent is neither N nor Y with a date");
  if (!QslOf(field(kReceivedFlag), field(kReceivedDate), &r.qslReceived))
    return fail("the QSL received is neither N nor Y with a date");
  // Any length from 236 up has these fields, and bytes past them are not looked at; a shorter
  // record is read as version 1.
  if (record.size() >= kReceptionVersion2Size) {
    if (!PlaceOf(field(kTxLat), field(kTxLon), &r.transmitter))
      return fail("the transmitter's place is no place");
    const std::string_view d = TrailingBlanksCut(field(kDistance));
    // Unlike the strength, a distance must start at the field's left edge: "450  " is read, "
    // 450" is refused.
    if (!d.empty() && !Digits(d)) return fail("the distance is no number");
    if (d.empty())
      r.distanceKm.reset();
    else
      r.distanceKm = Number(d);
    if (!PlaceOf(field(kMyLat), field(kMyLon), &r.listener))
      return fail("the listener's place is no place");
    text(kMyLocator, r.locator);
  } else {
    // *out may come from a longer record, whose places would otherwise appear to belong to this
    // one.
    r.transmitter.reset();
    r.distanceKm.reset();
    r.listener.reset();
    r.locator.clear();
  }
  // Catches what the fields' forms let through, such as a SINPO of "99999" or an empty station.
  if (std::string problem = ReceptionProblem(r); !problem.empty()) {
    *why = std::move(problem);
    return false;
  }
  return true;
}

}  // namespace logbook
