// The listener's place: latitude,longitude in decimal degrees or a
// Maidenhead locator of 4 or 6 characters, as ORLX_QTH and --qth give it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ops/geo_path.h"

namespace ops {

// The centre of the locator's square: 4 characters (field AA..RR, square
// 00..99) or 6 (and subsquare aa..xx), letters of either case; nothing for
// any other text.
std::optional<GeoPoint> PointOfLocator(std::string_view locator);

// The locator of the square holding p, 4 or 6 characters (`chars`; any
// other count gives 6), field and square upper case, subsquare lower case
// (JO62qm). Latitude 90 and longitude 180 fall in the last square.
std::string LocatorOf(GeoPoint p, int chars);

struct ListenerPlace {
  GeoPoint point;
  std::string locator;  // the locator given, as given; empty for degrees
};

// "52.52,13.40" (latitude then longitude, south and west negative, blanks
// around the comma allowed) or a locator. False with the reason in *why
// for anything else, or for degrees out of range.
bool ParseListenerPlace(std::string_view text, ListenerPlace* place, std::string* why);

}  // namespace ops
