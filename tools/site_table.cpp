// Build tool: reads the transmitter-site list (data/sked-sites.txt) and
// writes it as a C++ source defining ops::BuiltinSites(), sorted for the
// table's look-ups, so that a run reads no file and parses nothing; the
// sites' views are made from the packed table at the first look-up.
//
//   orlx_site_table <sites.txt> <out.cpp>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ops/site_list.h"

namespace {

// A C++ string literal of the bytes: printable ASCII as it is, anything
// else (UTF-8 of the names too) as three-digit octal escapes.
std::string Literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += char(c);
    } else {
      char esc[5];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orlx_site_table <sites.txt> <out.cpp>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string list = text.str();
  ops::SiteListCounts counts;
  std::vector<ops::Site> sites = ops::ReadSiteList(list, &counts);
  ops::SortSites(&sites);
  // The table holds offsets into one text, not pointers: a table of
  // pointers is written over by the loader's relocations at every start,
  // and its pages would be the run's own memory before any look-up.
  std::ostringstream s, texts, packed;
  size_t at = 0;
  char number[64];
  for (const ops::Site& site : sites) {
    if (site.country.size() > 255 || site.code.size() > 255 || site.name.size() > 255) {
      std::fprintf(stderr, "%s: a site's text is over 255 bytes\n", argv[1]);
      return 1;
    }
    texts << "    " << Literal(site.country) << Literal(site.code) << Literal(site.name) << "\n";
    packed << "    {" << at << ", " << site.country.size() << ", " << site.code.size() << ", "
           << site.name.size() << ", " << (site.placed ? "true" : "false") << ", ";
    std::snprintf(number, sizeof number, "%.9g, ", site.point.lat);
    packed << number;
    std::snprintf(number, sizeof number, "%.9g", site.point.lon);
    packed << number << "},\n";
    at += site.country.size() + site.code.size() + site.name.size();
  }
  s << "// Generated from " << argv[1] << " by orlx_site_table; edit the list, not this.\n"
    << "// " << counts.sites << " sites (" << counts.unplaced << " without coordinates), "
    << counts.left << " lines left.\n"
    << "#include <cstdint>\n#include <iterator>\n#include <vector>\n\n"
    << "#include \"ops/site_list.h\"\n\nnamespace ops {\n\nnamespace {\n\n"
    << "// Each site's country, code and name, one after the other.\n"
    << "[[gnu::section(\".rodata.orlx_cold\")]] constexpr char kText[] =\n"
    << texts.str() << "    \"\";\n\n"
    << "struct PackedSite {\n  uint32_t at;\n  uint8_t country, code, name;\n  bool placed;\n"
    << "  double lat, lon;\n};\n\n"
    << "[[gnu::section(\".rodata.orlx_cold\")]] constexpr PackedSite kPacked[] = {\n"
    << packed.str() << "};\n\n}  // namespace\n\n"
    << "std::span<const Site> BuiltinSites() {\n"
    << "  static const std::vector<Site> sites = [] {\n"
    << "    const std::string_view text(kText, sizeof kText - 1);\n"
    << "    std::vector<Site> v;\n    v.reserve(std::size(kPacked));\n"
    << "    for (const PackedSite& p : kPacked)\n"
    << "      v.push_back({text.substr(p.at, p.country), text.substr(p.at + p.country, p.code),\n"
    << "                   text.substr(p.at + p.country + p.code, p.name), p.placed, {p.lat, "
       "p.lon}});\n"
    << "    return v;\n  }();\n  return sites;\n}\n\n"
    << "}  // namespace ops\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << s.str();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
