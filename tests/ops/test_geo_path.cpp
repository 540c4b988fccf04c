/*
 * Checks path geometry, sun elevation, path light and the reading of a listener's place, the first
 * two also against second computations written here with other formulas. The great-circle tests
 * hold distance and bearing to a vector version, then walk the points of a path to see that its
 * steps fit its length. The light test passes sampled path points and a UTC time to the
 * classifier. The locator and place tests go from text to coordinates, the locator one also back.
 * The tests share helpers but no state.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <string>

#include "ops/geo_path.h"
#include "ops/listener_place.h"
#include "ops/sun_position.h"

namespace {

using ops::GeoPoint;
constexpr double kRad = std::numbers::pi / 180.0;

// The independent computation: the central angle from the dot product of
// the two unit vectors, and the bearing from the east and north parts of
// b seen from a.
double DotDistanceKm(GeoPoint a, GeoPoint b) {
  double d = std::sin(a.lat * kRad) * std::sin(b.lat * kRad) +
             std::cos(a.lat * kRad) * std::cos(b.lat * kRad) * std::cos((b.lon - a.lon) * kRad);
  // Rounding can push the dot product of equal or opposite points just past 1 or -1, where acos
  // gives NaN; the clamp prevents that.
  return 6371.0 * std::acos(std::fmax(-1.0, std::fmin(1.0, d)));
}

double VectorBearing(GeoPoint a, GeoPoint b) {
  double la = a.lat * kRad, lo = a.lon * kRad, lb = b.lat * kRad, lob = b.lon * kRad;
  double bx = std::cos(lb) * std::cos(lob), by = std::cos(lb) * std::sin(lob), bz = std::sin(lb);
  // East at a is the unit vector (-sin lo, cos lo, 0), so bz has no part in it.
  double east = -std::sin(lo) * bx + std::cos(lo) * by;
  double north =
      -std::sin(la) * std::cos(lo) * bx - std::sin(la) * std::sin(lo) * by + std::cos(la) * bz;
  // With east as the first argument the angle runs clockwise from north: east 1, north 0 gives 90.
  // Due west comes out as -90 and is turned into 270 below.
  double deg = std::atan2(east, north) / kRad;
  return deg < 0 ? deg + 360 : deg;
}

// The shorter way round the circle, so bearings on both sides of north compare as close: 359.9 and
// 0.1 differ by 359.8, which becomes 0.2.
double AngleDiff(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

}  // namespace

TEST(GreatCircle, KnownPairs) {
  struct Case {
    const char* what;
    GeoPoint a, b;
    double km, bearing;  // published or by hand; bearing < 0: not checked
  } cases[] = {
      {"London-New York", {51.5074, -0.1278}, {40.7128, -74.0060}, 5570, 288.3},
      {"antipodes", {10, 20}, {-10, -160}, std::numbers::pi * 6371.0, -1},
      {"across the date line east", {0, 179.5}, {0, -179.5}, 111.19, 90},
      {"across the date line west", {0, -179.5}, {0, 179.5}, 111.19, 270},
      {"to the north pole", {52.5, 13.4}, {90, 0}, (90 - 52.5) * 111.195, 0},
      {"from the north pole", {90, 0}, {0, 45}, 90 * 111.195, 180},
      {"from the south pole", {-90, 0}, {0, 45}, 90 * 111.195, 0},
      {"due south", {52, 10}, {40, 10}, 12 * 111.195, 180},
      {"Berlin-Sydney", {52.52, 13.40}, {-33.87, 151.21}, 16090, 75.0},
      {"same place", {52.52, 13.40}, {52.52, 13.40}, 0, 0},
  };
  for (const Case& c : cases) {
    double km = ops::DistanceKm(c.a, c.b);
    // Half a percent of the distance, about 28 km for London-New York. The added 0.01 km leaves
    // some room when the expected distance is 0.
    EXPECT_NEAR(km, c.km, c.km * 0.005 + 0.01) << c.what;
    EXPECT_NEAR(km, DotDistanceKm(c.a, c.b), 1.0) << c.what;
    // Between antipodes every direction is a shortest path, so no single bearing can be expected.
    if (c.bearing < 0) continue;
    double bearing = ops::InitialBearing(c.a, c.b);
    EXPECT_LT(AngleDiff(bearing, c.bearing), 1.0) << c.what << ": " << bearing;
    // AngleDiff takes 360 and 0 as equal, so the range from 0 up to but not including 360 needs
    // its own checks.
    EXPECT_GE(bearing, 0) << c.what;
    EXPECT_LT(bearing, 360) << c.what;
    // At a pole VectorBearing depends on the longitude given for it: from {90, 0} to {0, 45} it
    // yields 135, where the table expects 180. For equal points east and north are both about zero
    // and give no direction.
    if (std::fabs(c.a.lat) < 90 && c.km > 0) {
      EXPECT_LT(AngleDiff(bearing, VectorBearing(c.a, c.b)), 0.01) << c.what;
    }
  }
}

TEST(GreatCircle, PathPointsStepAndStayOnThePath) {
  struct Case {
    GeoPoint a, b;
  } cases[] = {
      {{51.5074, -0.1278}, {40.7128, -74.0060}},
      {{0, 179.5}, {0, -179.5}},
      {{10, 20}, {-10, -160}},  // antipodes
      {{52.52, 13.40}, {90, 0}},
      {{52.52, 13.40}, {52.6, 13.5}},
  };
  for (const Case& c : cases) {
    std::vector<GeoPoint> p = ops::PathPoints(c.a, c.b, 500);
    double total = ops::DistanceKm(c.a, c.b);
    ASSERT_GE(p.size(), 2u);
    // Compared exactly, so the ends must be the given points and not values that went through
    // trigonometry and back.
    EXPECT_EQ(p.front().lat, c.a.lat);
    EXPECT_EQ(p.back().lon, c.b.lon);
    // The fewest equal steps of at most 500 km, plus the starting point: London-New York, about
    // 5570 km, takes 12 steps and so 13 points.
    EXPECT_EQ(p.size(), static_cast<size_t>(std::ceil(total / 500)) + 1);
    double along = 0;
    for (size_t i = 1; i < p.size(); ++i) {
      double step = ops::DistanceKm(p[i - 1], p[i]);
      EXPECT_LE(step, 500.001);
      along += step;
    }
    // On the short path the steps add up to the distance.
    EXPECT_NEAR(along, total, 0.5) << c.a.lat << "," << c.a.lon;
  }
  // Across the date line the path stays near it, not round the world.
  for (GeoPoint q : ops::PathPoints({0, 179.5}, {0, -179.5}, 10))
    EXPECT_GT(std::fabs(q.lon), 179.4) << q.lon;
  // No distance means no steps, and the start is not repeated as the end.
  EXPECT_EQ(ops::PathPoints({1, 2}, {1, 2}, 500).size(), 1u);
}

namespace {

std::chrono::sys_seconds Utc(int y, unsigned m, unsigned d, int h, int min) {
  using namespace std::chrono;
  return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min};
}

// An independent, simpler sun: Spencer's (1971) Fourier series for the
// declination and the equation of time, good to about 0.05 degree.
double SpencerElevation(std::chrono::sys_seconds at, GeoPoint p) {
  using namespace std::chrono;
  sys_days day = floor<days>(at);
  year_month_day ymd{day};
  // Days since 1 January, which itself counts as 0.
  int n = (day - sys_days{ymd.year() / January / 1}).count();
  double utc_hours = duration<double, std::ratio<3600>>(at - day).count();
  double g = 2 * std::numbers::pi / 365.0 * (n + (utc_hours - 12) / 24);
  double decl = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) -
                0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g) -
                0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
  // The equation of time in minutes; the declination above is in radians and goes into sin and cos
  // without kRad.
  double eot = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                         0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
  // Solar time in minutes, 4 to a degree of longitude, turned into degrees from solar noon. At
  // 12:00 on longitude 0, leaving eot aside, 720 / 4 - 180 is 0. Values outside -180 to 180 need
  // no wrapping, since only the cosine is taken.
  double hour_angle = (utc_hours * 60 + eot + 4 * p.lon) / 4 - 180;
  double s = std::sin(p.lat * kRad) * std::sin(decl) +
             std::cos(p.lat * kRad) * std::cos(decl) * std::cos(hour_angle * kRad);
  return std::asin(s) / kRad;
}

}  // namespace

// The hand values follow from latitude and declination: Greenwich in June is 90 - 51.48 + 23.44 =
// 61.96, Tromsø at midnight 69.65 + 23.44 - 90 = 3.09.
TEST(SunElevation, KnownValuesAndAnIndependentFormula) {
  struct Case {
    const char* what;
    std::chrono::sys_seconds at;
    GeoPoint p;
    double elevation;  // NaN: only against the independent formula
  } cases[] = {
      // Noon at the solstices and equinox: 90 - latitude + declination
      // (23.44, 0); the sun at the zenith over the tropic.
      {"Greenwich, June solstice noon", Utc(2025, 6, 21, 12, 2), {51.48, 0}, 61.96},
      {"Greenwich, equinox noon", Utc(2025, 3, 20, 12, 7), {51.48, 0}, 38.6},
      {"Tropic of Capricorn, December solstice", Utc(2024, 12, 21, 11, 58), {-23.44, 0}, 90},
      // Midnight sun: the lower culmination at latitude + declination - 90.
      {"Tromsø, June solstice midnight", Utc(2025, 6, 21, 22, 37), {69.65, 18.96}, 3.09},
      {"Equator, equinox midnight", Utc(2025, 3, 20, 0, 7), {0, 0}, -90},
      {"Berlin, Wednesday 14:15", Utc(2025, 6, 4, 14, 15), {52.52, 13.40}, NAN},
      {"New York, winter dusk", Utc(2025, 1, 15, 22, 0), {40.71, -74.0}, NAN},
      {"Sydney, morning", Utc(2025, 8, 10, 21, 30), {-33.87, 151.21}, NAN},
      {"Across the date line", Utc(2025, 10, 1, 3, 0), {-17.7, -178.0}, NAN},
  };
  for (const Case& c : cases) {
    double e = ops::SunElevation(c.at, c.p);
    // NaN is unequal even to itself, so the marker can only be found with isnan.
    if (!std::isnan(c.elevation)) {
      EXPECT_NEAR(e, c.elevation, 0.5) << c.what;
    }
    // Spencer's series is fitted to a mean year: near an equinox, where the
    // declination moves 0.4 degree a day, it lags by up to a day.
    EXPECT_NEAR(e, SpencerElevation(c.at, c.p), 1.0) << c.what;
  }
}

TEST(PathLight, NoonMidnightAndDusk) {
  GeoPoint berlin{52.52, 13.40}, madrid{40.42, -3.70};
  struct Case {
    const char* what;
    std::chrono::sys_seconds at;
    ops::PathLight light;
  } cases[] = {
      {"noon", Utc(2025, 6, 4, 12, 0), ops::PathLight::kDay},
      {"midnight", Utc(2025, 12, 3, 0, 0), ops::PathLight::kNight},
      // Sunset in Berlin near 15:55 in December, in Madrid near 17:00.
      {"dusk", Utc(2025, 12, 3, 16, 15), ops::PathLight::kGrey},
  };
  // The same sampled points serve each time of day. At dusk the sun has set at the Berlin end and
  // is still up at the Madrid end, which makes the path grey.
  std::vector<GeoPoint> path = ops::PathPoints(berlin, madrid, 500);
  for (const Case& c : cases) EXPECT_EQ(ops::LightOfPath(path, c.at), c.light) << c.what;
  // Civil twilight counts as light: sun 3 degrees down everywhere is grey.
  EXPECT_EQ(ops::LightOfPath(std::vector<GeoPoint>{{69.65, 18.96}}, Utc(2025, 12, 21, 10, 0)),
            ops::PathLight::kGrey);
}

// JO62 shows the arithmetic: J and O put the south-west corner at longitude 0, latitude 50, the
// digits add 12 and 2, and half a square more gives the centre, 13 and 52.5.
TEST(Locator, BothWays) {
  struct Case {
    const char* locator;
    double lat, lon;  // the centre of the square
  } cases[] = {
      {"JO62qm", 52.520833, 13.375},      {"JO62", 52.5, 13},
      {"jo62QM", 52.520833, 13.375},      {"AA00aa", -89.979167, -179.958333},
      {"RR99xx", 89.979167, 179.958333},  {"FN20", 40.5, -75},
      {"QF56od", -33.854167, 151.208333},
  };
  for (const Case& c : cases) {
    std::optional<GeoPoint> p = ops::PointOfLocator(c.locator);
    ASSERT_TRUE(p) << c.locator;
    EXPECT_NEAR(p->lat, c.lat, 1e-5) << c.locator;
    EXPECT_NEAR(p->lon, c.lon, 1e-5) << c.locator;
    // Back: field and square upper case, subsquare lower case.
    std::string given = c.locator, expected = given;
    for (size_t i = 0; i < given.size(); ++i)
      expected[i] = static_cast<char>(i < 4 ? std::toupper(given[i]) : std::tolower(given[i]));
    // The length of the given text selects four or six characters. Starting from the centre keeps
    // small rounding errors from landing in a neighbouring square.
    EXPECT_EQ(ops::LocatorOf(*p, static_cast<int>(given.size())), expected);
  }
  EXPECT_EQ(ops::LocatorOf({52.52, 13.40}, 6), "JO62qm");
  // The upper edges belong to the last square: (180 + 180) / 20 is 18, one past R, so they must be
  // held back to it.
  EXPECT_EQ(ops::LocatorOf({90, 180}, 6), "RR99xx");
  // Wrong lengths, letters past R or x, a letter in a digit's place, and a zero where the letter O
  // belongs.
  for (const char* bad : {"", "JO6", "JO62q", "SA00", "JO6Aqm", "JO62ym", "JO62qm1", "J062"})
    EXPECT_FALSE(ops::PointOfLocator(bad)) << bad;
}

// Blanks around the numbers and a leading plus are accepted. The "nan" case matters because
// comparisons with NaN are false, so a test for values beyond the limits would let it through.
TEST(ListenerPlace, DegreesOrLocatorElseTheReason) {
  struct Case {
    const char* text;
    bool ok;
    double lat, lon;
  } cases[] = {
      {"52.52,13.40", true, 52.52, 13.40},
      {" -33.87 , 151.21 ", true, -33.87, 151.21},
      {"40.71,-74", true, 40.71, -74},
      {"+10,+20", true, 10, 20},
      {"JO62qm", true, 52.520833, 13.375},
      {"JO62", true, 52.5, 13},
      {"91,0", false, 0, 0},
      {"0,180.5", false, 0, 0},
      {"52.52;13.40", false, 0, 0},
      {"52.52N,13.40E", false, 0, 0},
      {"52.52,", false, 0, 0},
      {"Berlin", false, 0, 0},
      {"", false, 0, 0},
      {"nan,0", false, 0, 0},
  };
  for (const Case& c : cases) {
    ops::ListenerPlace place;
    std::string why;
    // Stops the test at a mismatch, since the checks below rely on the outcome being the expected
    // one.
    ASSERT_EQ(ops::ParseListenerPlace(c.text, &place, &why), c.ok) << '"' << c.text << '"';
    if (!c.ok) {
      // The reason has to quote the text as it was typed.
      EXPECT_NE(why.find(c.text), std::string::npos) << why;
      continue;
    }
    EXPECT_NEAR(place.point.lat, c.lat, 1e-5) << c.text;
    EXPECT_NEAR(place.point.lon, c.lon, 1e-5) << c.text;
  }
}
