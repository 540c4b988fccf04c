// Build tool: reads the transmitter-site list (data/sked-sites.txt) and
// writes it as a C++ source defining ops::BuiltinSites(), sorted for the
// table's look-ups, so that a run reads no file and parses nothing.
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
  std::ostringstream s;
  s << "// Generated from " << argv[1] << " by orlx_site_table; edit the list, not this.\n"
    << "// " << counts.sites << " sites (" << counts.unplaced << " without coordinates), "
    << counts.left << " lines left.\n"
    << "#include \"ops/site_list.h\"\n\nnamespace ops {\n\nnamespace {\n\n"
    << "constexpr Site kSites[] = {\n";
  char number[64];
  for (const ops::Site& site : sites) {
    s << "    {" << Literal(site.country) << ", " << Literal(site.code) << ", "
      << Literal(site.name) << ", " << (site.placed ? "true" : "false") << ", {";
    std::snprintf(number, sizeof number, "%.9g, ", site.point.lat);
    s << number;
    std::snprintf(number, sizeof number, "%.9g", site.point.lon);
    s << number << "}},\n";
  }
  s << "};\n\n}  // namespace\n\nstd::span<const Site> BuiltinSites() { return kSites; }\n\n"
    << "}  // namespace ops\n";
  std::ofstream out(argv[2], std::ios::binary);
  out << s.str();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
