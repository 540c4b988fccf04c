/*
 * Finds the distance, the starting bearing and points along the great circle between two places on
 * a round earth. Places come and go in degrees and are worked on in radians. PathPoints takes its
 * length from AngleBetween, as DistanceKm does, and combines unit vectors for the points between.
 */
#include "ops/geo_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ops {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// A unit vector of a place.
struct Vec {
  double x, y, z;
};

Vec VecOf(GeoPoint p) {
  double la = p.lat * kRad, lo = p.lon * kRad;
  return {std::cos(la) * std::cos(lo), std::cos(la) * std::sin(lo), std::sin(la)};
}

GeoPoint PointOf(Vec v) {
  double lat = std::atan2(v.z, std::hypot(v.x, v.y)) / kRad;
  double lon = std::atan2(v.y, v.x) / kRad;
  return {lat, lon};
}

// The central angle between two places, radians.
double AngleBetween(GeoPoint a, GeoPoint b) {
  double dlat = (b.lat - a.lat) * kRad, dlon = (b.lon - a.lon) * kRad;
  // The haversine form stays accurate for close places, and its squared sine lets longitudes
  // differ by over 180 unwrapped. Rounding could lift h above 1 near antipodes, where asin gives
  // NaN without the clamp.
  double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(a.lat * kRad) *
                                                           std::cos(b.lat * kRad) *
                                                           std::sin(dlon / 2) * std::sin(dlon / 2);
  return 2 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

}  // namespace

double DistanceKm(GeoPoint a, GeoPoint b) {
  return kEarthRadiusKm * AngleBetween(a, b);
}

double InitialBearing(GeoPoint a, GeoPoint b) {
  if (a.lat >= 90) return 180;
  if (a.lat <= -90) return 0;
  double la = a.lat * kRad, lb = b.lat * kRad, dlon = (b.lon - a.lon) * kRad;
  double y = std::sin(dlon) * std::cos(lb);
  double x = std::cos(la) * std::sin(lb) - std::sin(la) * std::cos(lb) * std::cos(dlon);
  // Equal or opposite places have no single direction; 0 stands for it.
  if (std::abs(x) < 1e-15 && std::abs(y) < 1e-15) return 0;
  double deg = std::atan2(y, x) / kRad;
  if (deg < 0) deg += 360;
  // A tiny negative angle plus 360 can round to 360 itself, which becomes 0.
  return deg >= 360 ? 0 : deg;
}

std::vector<GeoPoint> PathPoints(GeoPoint a, GeoPoint b, double max_step_km) {
  double angle = AngleBetween(a, b);
  if (angle == 0) return {a};
  // Rounded up so that no step exceeds max_step_km, which must be above 0: 2500 km at 1000 makes 3
  // steps, 4 points.
  int steps = std::max(1, static_cast<int>(std::ceil(kEarthRadiusKm * angle / max_step_km)));
  Vec va = VecOf(a), vb = VecOf(b);
  // The unit vector at right angles to a, in the path's plane, towards b.
  Vec w{vb.x - va.x * std::cos(angle), vb.y - va.y * std::cos(angle),
        vb.z - va.z * std::cos(angle)};
  double wn = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  if (wn < 1e-9) {
    // Antipodes: north along a's meridian (south from the north pole).
    double la = a.lat * kRad, lo = a.lon * kRad;
    w = {-std::sin(la) * std::cos(lo), -std::sin(la) * std::sin(lo), std::cos(la)};
    if (a.lat >= 90) w = {-1, 0, 0};
    wn = std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z);
  }
  w = {w.x / wn, w.y / wn, w.z / wn};
  std::vector<GeoPoint> out;
  out.reserve(steps + 1);
  for (int i = 0; i <= steps; ++i) {
    // The ends go in as given: through the vectors, a longitude of 190 would come back as -170.
    if (i == steps) {
      out.push_back(b);
      break;
    }
    double t = angle * i / steps, c = std::cos(t), s = std::sin(t);
    out.push_back(i == 0 ? a
                         : PointOf({va.x * c + w.x * s, va.y * c + w.y * s, va.z * c + w.z * s}));
  }
  return out;
}

}  // namespace ops
