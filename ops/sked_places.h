// Where the schedule's broadcasts come from, seen from the listener: the
// transmitter site of each line (its ITU and Remarks), the distance and
// bearing to it, and the light on the path at an instant.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ops/geo_path.h"
#include "ops/schedule_query.h"
#include "ops/site_list.h"
#include "ops/sun_position.h"

namespace ops {

// The path's light is looked at in points this far apart at most.
inline constexpr double kPathStepKm = 500;

struct SkedPlace {
  const Site* site = nullptr;  // the list's site of the line; none: unknown
  bool placed = false;         // the site has coordinates: the rest is set
  double km = 0;
  double bearing = 0;  // degrees from true north, 0 <= bearing < 360
  PathLight light = PathLight::kGrey;
  // Rows of the same ITU and Remarks share it: 0, 1, ... by first row, so
  // that what is made of a place can be made once.
  uint32_t same = 0;
};

// The place of each row, in the rows' order, from `listener` at `at`. Rows
// of one ITU and Remarks share one computation.
std::vector<SkedPlace> PlacesOfRows(std::span<const SkedRow> rows, const SiteTable& sites,
                                    GeoPoint listener, std::chrono::sys_seconds at);

// --within KM and --path: a line without a place passes neither.
struct PlaceFilter {
  double withinKm = -1;  // < 0: any distance
  std::optional<PathLight> light;
};
bool PassesPlaceFilter(const SkedPlace& p, const PlaceFilter& f);

// The indexes of the places, nearest first: those without a place last,
// equal distances in their order.
std::vector<size_t> NearestFirst(std::span<const SkedPlace> places);

}  // namespace ops
