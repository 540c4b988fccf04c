// The site list's reader on arbitrary bytes, as --sites reads a file: every
// site it gives is a view into the text, has a country, and when placed
// lies on the globe; the table finds each site's key again, and the
// Remarks of any schedule line (the input's first line as ITU;Remarks)
// give a site of the table or none.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "ops/site_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ops::SiteListCounts counts;
  const auto sites = ops::ReadSiteList(text, &counts);
  FUZZ_CHECK(int(sites.size()) == counts.sites && counts.unplaced <= counts.sites);
  for (const ops::Site& s : sites) {
    FUZZ_CHECK(!s.country.empty() && s.country.size() <= 3);
    FUZZ_CHECK(s.name.data() >= text.data() && s.name.data() + s.name.size() <= text.data() + size);
    if (s.placed) FUZZ_CHECK(std::abs(s.point.lat) <= 90 && std::abs(s.point.lon) <= 180);
  }
  const ops::SiteTable table = ops::SiteTable::OfText(text, &counts);
  for (const ops::Site& s : table.sites()) {
    const ops::Site* found = table.find(s.country, s.code);
    FUZZ_CHECK(found != nullptr && found->country == s.country && found->code == s.code);
  }
  const std::string_view first(text.data(), std::min(text.find('\n'), text.size()));
  const size_t semi = std::min(first.find(';'), first.size());
  const ops::Site* site =
      table.siteOf(first.substr(0, semi), first.substr(std::min(semi + 1, first.size())));
  FUZZ_CHECK(site == nullptr ||
             (site >= table.sites().data() && site < table.sites().data() + table.sites().size()));
  return 0;
}
