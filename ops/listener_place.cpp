/*
 * Reads a listener's place typed as text and turns points into locator letters. A comma decides
 * how the text is read: with one, both sides must be whole numbers within range; without one, the
 * text must be a locator. Both locator directions work on longitude and latitude shifted to start
 * at 0, so plain division gives the letters. On success only the place is written, on failure only
 * the reason.
 */
#include "ops/listener_place.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ops {

namespace {

// The index of c in 'A'.. ('A' + count - 1), either case; -1 outside.
int LetterIndex(char c, int count) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  int i = c - 'A';
  return i >= 0 && i < count ? i : -1;
}

int DigitIndex(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The reason for a place not read: the text quoted, then what is wrong.
std::string Reason(std::string_view text, std::string_view wrong) {
  std::string out;
  out.reserve(text.size() + wrong.size() + 3);
  out += '"';
  out += text;
  out += "\" ";
  out += wrong;
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A decimal number filling the whole text.
bool WholeNumber(std::string_view s, double* out) {
  if (s.empty()) return false;
  if (s.front() == '+') s.remove_prefix(1);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
  // Text left over, as in "52.5N", is refused. So are "inf" and "nan", which from_chars reads; a
  // NaN would pass the range comparisons in ParseListenerPlace.
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(*out);
}

}  // namespace

std::optional<GeoPoint> PointOfLocator(std::string_view loc) {
  // The length is settled first, so the indexing below stays inside the text.
  if (loc.size() != 4 && loc.size() != 6) return std::nullopt;
  int flon = LetterIndex(loc[0], 18), flat = LetterIndex(loc[1], 18);
  int slon = DigitIndex(loc[2]), slat = DigitIndex(loc[3]);
  if (flon < 0 || flat < 0 || slon < 0 || slat < 0) return std::nullopt;
  // The south-west corner of the square: JO62 gives -180 + 180 + 12 = 12 east and -90 + 140 + 2 =
  // 52 north.
  double lon = -180 + flon * 20 + slon * 2, lat = -90 + flat * 10 + slat;
  if (loc.size() == 4) return GeoPoint{lat + 0.5, lon + 1};
  int ulon = LetterIndex(loc[4], 24), ulat = LetterIndex(loc[5], 24);
  if (ulon < 0 || ulat < 0) return std::nullopt;
  // Half a subsquare is added to reach its centre: JO62qm gives about 52.521, 13.375.
  return GeoPoint{lat + ulat / 24.0 + 1 / 48.0, lon + ulon / 12.0 + 1 / 24.0};
}

std::string LocatorOf(GeoPoint p, int chars) {
  // Exactly 360 would give field 18, the letter S, which PointOfLocator refuses; staying just
  // below keeps it in R.
  double lon = std::clamp(p.lon + 180, 0.0, 359.999999);
  double lat = std::clamp(p.lat + 90, 0.0, 179.999999);
  int flon = static_cast<int>(lon / 20), flat = static_cast<int>(lat / 10);
  int slon = static_cast<int>(std::fmod(lon, 20) / 2), slat = static_cast<int>(std::fmod(lat, 10));
  std::string out{static_cast<char>('A' + flon), static_cast<char>('A' + flat),
                  static_cast<char>('0' + slon), static_cast<char>('0' + slat)};
  if (chars == 4) return out;
  // For 52.52, 13.40 the remainders 1.4 and 0.52 give 16 and 12, the letters q and m.
  int ulon = static_cast<int>(std::fmod(lon, 2) * 12),
      ulat = static_cast<int>(std::fmod(lat, 1) * 24);
  out += static_cast<char>('a' + std::min(ulon, 23));
  out += static_cast<char>('a' + std::min(ulat, 23));
  return out;
}

bool ParseListenerPlace(std::string_view text, ListenerPlace* place, std::string* why) {
  std::string_view t = Trimmed(text);
  // Only the first comma splits; a second one stays in the longitude text and makes WholeNumber
  // refuse it.
  size_t comma = t.find(',');
  if (comma == std::string_view::npos) {
    std::optional<GeoPoint> p = PointOfLocator(t);
    if (!p) {
      *why =
          Reason(text,
                 "is neither latitude,longitude in degrees (52.52,13.40) nor a locator of 4 or 6 "
                 "characters (JO62qm)");
      return false;
    }
    *place = {*p, std::string(t)};
    return true;
  }
  double lat = 0, lon = 0;
  if (!WholeNumber(Trimmed(t.substr(0, comma)), &lat) ||
      !WholeNumber(Trimmed(t.substr(comma + 1)), &lon)) {
    *why = Reason(
        text,
        "is not latitude,longitude in decimal degrees (52.52,13.40, south and west negative)");
    return false;
  }
  if (lat < -90 || lat > 90 || lon < -180 || lon > 180) {
    *why = Reason(text, "is out of range: latitude -90 .. 90, longitude -180 .. 180");
    return false;
  }
  *place = {{lat, lon}, ""};
  return true;
}

}  // namespace ops
