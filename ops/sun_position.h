// The sun's position for a place and an instant, by NOAA's "General Solar
// Position Calculations" (the equations of its solar calculator
// spreadsheet, good to about 0.01 degree for the years 1900 .. 2100), and
// the light on a radio path from it.
#pragma once

#include <chrono>
#include <span>
#include <string_view>

#include "ops/geo_path.h"

namespace ops {

// The sun's geometric elevation above the horizon at `at` (true UTC) and
// place p, degrees -90 .. 90; no correction for the atmosphere's refraction.
double SunElevation(std::chrono::sys_seconds at, GeoPoint p);

// The light of a path: day when the sun is above the horizon (elevation
// > 0) at every point, night when it is below civil twilight (< -6) at
// every point, grey otherwise.
enum class PathLight { kDay, kNight, kGrey };

// The light over the points (PathPoints of the path); an empty span is grey.
PathLight LightOfPath(std::span<const GeoPoint> points, std::chrono::sys_seconds at);

// "day", "night", "grey".
std::string_view PathLightName(PathLight light);

// The light named "day", "night" or "grey"; false for any other text.
bool PathLightNamed(std::string_view name, PathLight* light);

}  // namespace ops
