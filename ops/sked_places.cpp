/*
 * Resolves schedule rows to transmitter sites and measures each from the listener. PlacesOfRows
 * caches one result per distinct ITU and Remarks pair and copies it to every row that shares the
 * pair. The filter and the ordering then read only those results, so neither looks up a site
 * again.
 */
#include "ops/sked_places.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>

namespace ops {

std::vector<SkedPlace> PlacesOfRows(std::span<const SkedRow> rows, const SiteTable& sites,
                                    GeoPoint listener, std::chrono::sys_seconds at) {
  std::vector<SkedPlace> out;
  out.reserve(rows.size());
  std::unordered_map<std::string, SkedPlace> byRemarks;
  std::string key;
  for (const SkedRow& r : rows) {
    const std::string_view itu = r.columns[kColumnItu], remarks = r.columns[kColumnRemarks];
    key.assign(itu);
    key += ';';
    key += remarks;
    auto [known, isNew] = byRemarks.try_emplace(key);
    SkedPlace& p = known->second;
    if (isNew) {
      const Site* site = sites.siteOf(itu, remarks);
      p.site = site;
      // The map already holds the new entry, so size less one numbers the pairs 0, 1, 2 by first
      // appearance.
      p.same = uint32_t(byRemarks.size() - 1);
      p.placed = site != nullptr && site->placed;
      if (p.placed) {
        p.km = DistanceKm(listener, site->point);
        p.bearing = InitialBearing(listener, site->point);
        p.light = LightOfPath(PathPoints(listener, site->point, kPathStepKm), at);
      }
    }
    out.push_back(p);
  }
  return out;
}

bool PassesPlaceFilter(const SkedPlace& p, const PlaceFilter& f) {
  // Must precede the placed test: with no condition set, rows without a place pass too.
  if (f.withinKm < 0 && !f.light) return true;
  if (!p.placed) return false;
  if (f.withinKm >= 0 && p.km > f.withinKm) return false;
  return !f.light || p.light == *f.light;
}

std::vector<size_t> NearestFirst(std::span<const SkedPlace> places) {
  std::vector<size_t> order(places.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const SkedPlace &pa = places[a], &pb = places[b];
    // Two unplaced rows compare as equal, so the stable sort leaves them in row order.
    if (pa.placed != pb.placed) return pa.placed;
    return pa.placed && pa.km < pb.km;
  });
  return order;
}

}  // namespace ops
