#include "ops/site_list.h"

#include <algorithm>
#include <tuple>

namespace ops {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Digits at s[*at], at most `most`; -1 when there is none.
int Number(std::string_view s, size_t* at, int most) {
  int n = 0, count = 0;
  while (*at < s.size() && count < most && IsDigit(s[*at])) {
    n = n * 10 + (s[*at] - '0');
    ++*at;
    ++count;
  }
  return count == 0 ? -1 : n;
}

// Degrees, a hemisphere letter of `hemispheres` (positive first), minutes
// and maybe seconds: 26S07'40" or 52N38. A blank after the letter is a
// slip the list has (20S 43'31").
bool ReadAngle(std::string_view s, size_t* at, const char* hemispheres, int most_degrees,
               double* out) {
  int degrees = Number(s, at, 3);
  if (degrees < 0 || degrees > most_degrees || *at >= s.size()) return false;
  char h = s[*at];
  if (h != hemispheres[0] && h != hemispheres[1]) return false;
  ++*at;
  if (*at < s.size() && s[*at] == ' ') ++*at;
  int minutes = Number(s, at, 2), seconds = 0;
  if (minutes < 0 || minutes >= 60) return false;
  if (*at < s.size() && s[*at] == '\'') {
    ++*at;
    size_t before = *at;
    seconds = Number(s, at, 2);
    if (seconds < 0) {
      seconds = 0;
      *at = before;
    } else if (seconds >= 60) {
      return false;
    }
    if (*at < s.size() && s[*at] == '"') ++*at;
  }
  double value = degrees + minutes / 60.0 + seconds / 3600.0;
  if (value > most_degrees) return false;
  *out = h == hemispheres[0] ? value : -value;
  return true;
}

// The coordinates on a site's text: at the first place where they start
// after a word's end; npos when there are none.
size_t CoordinatesIn(std::string_view s, GeoPoint* point, size_t* used) {
  for (size_t at = 0; at < s.size(); ++at) {
    if (!IsDigit(s[at]) || (at > 0 && IsAlnum(s[at - 1]))) continue;
    if (ReadCoordinates(s.substr(at), point, used)) return at;
  }
  return std::string_view::npos;
}

// A code: one to three letters or digits and a '-' before the name.
size_t CodeLength(std::string_view s) {
  size_t n = 0;
  while (n < s.size() && n < 4 && IsAlnum(s[n])) ++n;
  return n >= 1 && n <= 3 && n < s.size() && s[n] == '-' ? n : 0;
}

// A site from the text after the country (a country line) or after the
// indent (another site line); with_code: the text must start with a code.
bool SiteOfText(std::string_view country, std::string_view text, bool code_needed, Site* site) {
  size_t code = CodeLength(text);
  if (code == 0 && code_needed) return false;
  site->country = country;
  site->code = text.substr(0, code);
  std::string_view rest = text.substr(code == 0 ? 0 : code + 1);
  size_t used = 0;
  size_t at = CoordinatesIn(rest, &site->point, &used);
  site->placed = at != std::string_view::npos;
  std::string_view name = site->placed ? rest.substr(0, at) : rest;
  constexpr std::string_view kExcept = "except:";
  name = Trimmed(name);
  if (name.ends_with(kExcept)) name = Trimmed(name.substr(0, name.size() - kExcept.size()));
  while (!name.empty() && (name.back() == ',' || name.back() == '-' || name.back() == ' '))
    name.remove_suffix(1);
  site->name = name;
  return !name.empty() || site->placed;
}

bool Before(const Site& a, const Site& b) {
  return std::tie(a.country, a.code) < std::tie(b.country, b.code);
}

}  // namespace

bool ReadCoordinates(std::string_view text, GeoPoint* point, size_t* used) {
  size_t at = 0;
  double lat = 0, lon = 0;
  if (!ReadAngle(text, &at, "NS", 90, &lat)) return false;
  if (at < text.size() && text[at] == '-') ++at;
  if (!ReadAngle(text, &at, "EW", 180, &lon)) return false;
  // A hemisphere letter written again after the seconds (13E52'23"E).
  if (at < text.size() && (text[at] == 'E' || text[at] == 'W') &&
      (at + 1 == text.size() || !IsAlnum(text[at + 1])))
    ++at;
  *point = {lat, lon};
  *used = at;
  return true;
}

std::vector<Site> ReadSiteList(std::string_view text, SiteListCounts* counts) {
  std::vector<Site> sites;
  *counts = {};
  std::string_view country;
  while (!text.empty()) {
    size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Trimmed(line).empty() || line.starts_with("#")) continue;
    Site site;
    bool read = false;
    if (line.starts_with("   ") && !line.starts_with("    ")) {
      // "   ITU: site": the code up to the colon, of capitals and digits.
      size_t colon = line.find(':');
      std::string_view itu = colon == std::string_view::npos ? "" : line.substr(3, colon - 3);
      bool code = !itu.empty() && itu.size() <= 3 &&
                  std::all_of(itu.begin(), itu.end(),
                              [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z'); });
      if (code) {
        country = itu;
        read = SiteOfText(country, Trimmed(line.substr(colon + 1)), false, &site);
      }
    } else if (line.starts_with("        ") && !line.starts_with("         ") && !country.empty()) {
      read = SiteOfText(country, Trimmed(line), true, &site);
    }
    if (!read) {
      ++counts->left;
      continue;
    }
    ++counts->sites;
    if (!site.placed) ++counts->unplaced;
    sites.push_back(site);
  }
  return sites;
}

void SortSites(std::vector<Site>* sites) {
  std::stable_sort(sites->begin(), sites->end(), Before);
}

SiteTable::SiteTable(std::span<const Site> sorted) : sites_(sorted) {}

SiteTable SiteTable::OfText(std::string text, SiteListCounts* counts) {
  SiteTable t;
  auto kept = std::make_shared<const std::string>(std::move(text));
  t.owned_ = ReadSiteList(*kept, counts);
  SortSites(&t.owned_);
  t.text_ = std::move(kept);
  t.sites_ = t.owned_;
  return t;
}

const Site* SiteTable::find(std::string_view country, std::string_view code) const {
  Site key;
  key.country = country;
  key.code = code;
  auto at = std::lower_bound(sites_.begin(), sites_.end(), key, Before);
  if (at != sites_.end() && at->country == country && at->code == code) return &*at;
  if (!code.empty()) return nullptr;
  // No site without code: the country's one site, when it lists one.
  if (at == sites_.end() || at->country != country) return nullptr;
  auto next = at + 1;
  return next == sites_.end() || next->country != country ? &*at : nullptr;
}

const Site* SiteTable::siteOf(std::string_view itu, std::string_view remarks) const {
  std::string_view r = Trimmed(remarks);
  if (!r.starts_with('/')) return find(Trimmed(itu), r);
  r.remove_prefix(1);
  size_t dash = r.find('-');
  if (dash == std::string_view::npos) return find(r, "");
  return find(r.substr(0, dash), r.substr(dash + 1));
}

}  // namespace ops
