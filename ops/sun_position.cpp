/*
 * Computes how high the sun stands at a place and grades a whole path as day, night or grey. SunAt
 * does the work that depends on the instant alone, and ElevationAt applies its result to one
 * place. LightOfPath therefore calls SunAt once and reuses it for each point, while SunElevation
 * pairs the two for a single place.
 */
#include "ops/sun_position.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ops {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// What the instant gives every place: the sun's declination (radians) and
// the equation of time (minutes), with the minute of the UTC day.
struct SunOfInstant {
  double declination;
  double equation_of_time;
  double utc_minutes;
};

SunOfInstant SunAt(std::chrono::sys_seconds at) {
  double seconds = static_cast<double>(at.time_since_epoch().count());
  // Unix seconds to Julian date, then to centuries from J2000: 946728000 s is 10957.5 days, giving
  // 2451545.0 and jc = 0.
  double jd = seconds / 86400.0 + 2440587.5;
  double jc = (jd - 2451545.0) / 36525.0;
  double l0 = std::fmod(280.46646 + jc * (36000.76983 + jc * 0.0003032), 360.0);
  double m = 357.52911 + jc * (35999.05029 - 0.0001537 * jc);
  double e = 0.016708634 - jc * (0.000042037 + 0.0000001267 * jc);
  double center = std::sin(m * kRad) * (1.914602 - jc * (0.004817 + 0.000014 * jc)) +
                  std::sin(2 * m * kRad) * (0.019993 - 0.000101 * jc) +
                  std::sin(3 * m * kRad) * 0.000289;
  double true_long = l0 + center;
  double omega = (125.04 - 1934.136 * jc) * kRad;
  double app_long = true_long - 0.00569 - 0.00478 * std::sin(omega);
  double mean_obliq =
      23 + (26 + (21.448 - jc * (46.815 + jc * (0.00059 - jc * 0.001813))) / 60) / 60;
  double obliq = (mean_obliq + 0.00256 * std::cos(omega)) * kRad;
  double decl = std::asin(std::sin(obliq) * std::sin(app_long * kRad));
  double y = std::tan(obliq / 2) * std::tan(obliq / 2);
  double l0r = l0 * kRad, mr = m * kRad;
  // The bracket is in radians; 4 / kRad turns it into minutes of time, at 4 minutes a degree.
  double eot =
      4 / kRad *
      (y * std::sin(2 * l0r) - 2 * e * std::sin(mr) + 4 * e * y * std::sin(mr) * std::cos(2 * l0r) -
       0.5 * y * y * std::sin(4 * l0r) - 1.25 * e * e * std::sin(2 * mr));
  double day_seconds = std::fmod(seconds, 86400.0);
  // fmod keeps the sign, so instants before 1970 need the shift: -3600 s becomes 82800, minute
  // 1380.
  if (day_seconds < 0) day_seconds += 86400.0;
  return {decl, eot, day_seconds / 60.0};
}

double ElevationAt(const SunOfInstant& sun, GeoPoint p) {
  // East longitude is positive and adds 4 minutes a degree: minute 720 at 15 E with no equation of
  // time gives 780, an hour angle of 15 degrees past solar noon.
  double solar_minutes = std::fmod(sun.utc_minutes + sun.equation_of_time + 4 * p.lon, 1440.0);
  if (solar_minutes < 0) solar_minutes += 1440.0;
  double hour_angle = solar_minutes / 4 - 180;
  double lat = p.lat * kRad;
  double cos_zenith = std::sin(lat) * std::sin(sun.declination) +
                      std::cos(lat) * std::cos(sun.declination) * std::cos(hour_angle * kRad);
  // Rounding can push the cosine just past 1, where acos would return NaN.
  return 90 - std::acos(std::clamp(cos_zenith, -1.0, 1.0)) / kRad;
}

}  // namespace

double SunElevation(std::chrono::sys_seconds at, GeoPoint p) {
  return ElevationAt(SunAt(at), p);
}

PathLight LightOfPath(std::span<const GeoPoint> points, std::chrono::sys_seconds at) {
  if (points.empty()) return PathLight::kGrey;
  SunOfInstant sun = SunAt(at);
  bool day = true, night = true;
  for (GeoPoint p : points) {
    double e = ElevationAt(sun, p);
    day = day && e > 0;
    night = night && e < -6;
    // One point at -3 degrees clears both flags and settles the path as grey. No elevation
    // satisfies both tests, so after the loop exactly one flag is left.
    if (!day && !night) return PathLight::kGrey;
  }
  return day ? PathLight::kDay : PathLight::kNight;
}

std::string_view PathLightName(PathLight light) {
  switch (light) {
    case PathLight::kDay:
      return "day";
    case PathLight::kNight:
      return "night";
    case PathLight::kGrey:
      break;
  }
  return "grey";
}

// The match is exact, case included, and *light stays untouched when no name fits.
bool PathLightNamed(std::string_view name, PathLight* light) {
  for (PathLight l : {PathLight::kDay, PathLight::kNight, PathLight::kGrey}) {
    if (name == PathLightName(l)) {
      *light = l;
      return true;
    }
  }
  return false;
}

}  // namespace ops
