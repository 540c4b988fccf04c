// Places on the Earth and the short great-circle path between two of them,
// on a sphere of the mean Earth radius: what a listener's distance and
// bearing to a transmitter are, and where the path's light is looked at.
#pragma once

#include <vector>

namespace ops {

inline constexpr double kEarthRadiusKm = 6371.0;

// Degrees: latitude -90 (south) .. 90, longitude -180 (west) .. 180.
struct GeoPoint {
  double lat = 0;
  double lon = 0;
};

// The great-circle distance in km (haversine; exact for antipodes too).
double DistanceKm(GeoPoint a, GeoPoint b);

// The initial bearing from a towards b, degrees clockwise from true north,
// 0 <= bearing < 360. The same point, or a at a pole, has no direction:
// 0 then (from the north pole every way is south: 180).
double InitialBearing(GeoPoint a, GeoPoint b);

// Points along the short path from a to b, both ends included, evenly
// spaced at most max_step_km apart (two points when the path is shorter;
// one when a == b). Antipodes have no single short path: the one through
// a's meridian northwards (southwards from the north pole) is taken.
// max_step_km must be > 0.
std::vector<GeoPoint> PathPoints(GeoPoint a, GeoPoint b, double max_step_km);

}  // namespace ops
