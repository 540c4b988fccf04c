// The transmitter sites that a schedule's Remarks column names, read from
// the schedule publisher's site list, and the site of a schedule line.
//
// The list, after a header of "# " lines, holds one site a line:
//   "   AFG: k-Kabul / Pol-e-Charkhi 34N32-69E20"   a country line with a code
//   "   AFS: Meyerton 26S35-28E08 except:"          its main site (no code)
//   "        j-Johannesburg 26S07'40\"-28E12'20\""  another site of it
//   "        xx-Unknown site"                      a site without coordinates
// Coordinates are latitude then longitude, degrees N/S and E/W with minutes,
// sometimes seconds; what follows them on the line is a note. Lines of other
// forms (notes indented deeper, lines without a code under a country, text
// outside the country lines) are left.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ops/geo_path.h"

namespace ops {

struct Site {
  std::string_view country;  // the ITU code of the country line
  std::string_view code;     // empty: the country's only or main site
  std::string_view name;     // as the list gives it, notes after the place cut
  bool placed = false;       // the line gives coordinates
  GeoPoint point;            // when placed
};

// How many lines of a list were read as sites, how many of those have no
// coordinates, and how many lines were left (header and blank lines are
// neither).
struct SiteListCounts {
  int sites = 0;
  int unplaced = 0;
  int left = 0;
};

// The sites of the list's text, in the list's order, their views into text.
// Any bytes: what is not a site line is left and counted.
std::vector<Site> ReadSiteList(std::string_view text, SiteListCounts* counts);

// The place of coordinates such as 52N38-12E54 or 26S07'40"-28E12'20" at
// the start of text; false when it does not start with them or they are
// out of range. *used is how many bytes they take.
bool ReadCoordinates(std::string_view text, GeoPoint* point, size_t* used);

// The sites ORLX ships: made from the site list at build time, sorted as
// SiteTable keeps them.
std::span<const Site> BuiltinSites();

// The sites by country and code, for the schedule's lines.
class SiteTable {
 public:
  // The table over sites already sorted by (country, code), the list's
  // order kept among equal keys (BuiltinSites()); the sites must outlive it.
  explicit SiteTable(std::span<const Site> sorted);
  // The table of a list's text (ReadSiteList), which it keeps.
  static SiteTable OfText(std::string text, SiteListCounts* counts);
  // Moved only: the view of the sites points into what the table holds.
  SiteTable(SiteTable&&) = default;
  SiteTable& operator=(SiteTable&&) = default;
  SiteTable(const SiteTable&) = delete;
  SiteTable& operator=(const SiteTable&) = delete;

  // The first site listed for the country and code. An empty code is the
  // country's site without code, else its one site when it lists only one;
  // nullptr when there is none.
  const Site* find(std::string_view country, std::string_view code) const;

  // The site of a schedule line from its ITU and Remarks columns: "/ABC"
  // the main site of country ABC, "/ABC-x" site x of ABC, anything else a
  // code of the ITU country's (blanks around it dropped; empty: the main
  // site). nullptr for a code the list lacks.
  const Site* siteOf(std::string_view itu, std::string_view remarks) const;

  std::span<const Site> sites() const { return sites_; }

 private:
  SiteTable() = default;
  std::shared_ptr<const std::string> text_;
  std::vector<Site> owned_;
  std::span<const Site> sites_;
};

// Sorts sites by (country, code), the list's order kept among equal keys.
void SortSites(std::vector<Site>* sites);

}  // namespace ops
