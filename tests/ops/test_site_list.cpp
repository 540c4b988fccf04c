/*
 * Checks how a transmitter-site list is read and how a schedule line's country and remarks lead to
 * one of its sites. A small list in the text drives both the reader's test and the lookup's, so a
 * change to it touches the expected sites, the counts and the lookup cases together. The later
 * tests turn to real data: the table built into the program is held against the list file it must
 * match, then used to measure how much of a shared schedule it can place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ops/site_list.h"

namespace {

using ops::GeoPoint;
using ops::Site;

// Every form of line the list has, in a small list.
constexpr char kList[] =
    "# Transmitter-site codes, by ITU country code.\n"
    "# A country line without a code gives the country's main site.\n"
    "   AFG: k-Kabul / Pol-e-Charkhi 34N32-69E20\n"
    "        x-Khost 33N14-69E49\n"
    "   AFS: Meyerton 26S35-28E08 except:\n"
    "        j-Johannesburg 26S07'40\"-28E12'20\"\n"
    "   ARG: b-Buenos Aires 34S37'19\"-58W21'18\"\n"
    "        xx-Unknown site\n"
    "   ASC: Ascension Island, 07S54-14W23\n"
    "   AUS: ct-VKS737 Charter Towers QLD 20S05'06\"146E15'34\"\n"
    "        du-Dural/Sydney NSW -33S41'55\"-151E03'20\"\n"
    "        ku-Kununurra WA 15S49-128E40 (24 Jul 2012 moved 2 mi west)\n"
    "        mi-RFDS Mount Isa QLD 20S 43'31\"-139E29'14\"\n"
    "   HWA: L-Lualualei 21N25'12\"-158W08'54\"W\n"
    "   E:   to-Torrejon de Ardoz 40N30-03W27\n"
    "           Jota,Polar-Zaragoza; Perseo-Alcala de los Gazules\n"
    "        15040-Numbers station on 15040 kHz\n"
    "   XUU: Unknown site\n"
    "\n"
    "US Air Force Messages: Sites are ALS-e, ASC, AZR-lj\n";

// An empty code stands for the country's main site. Degrees are decimal, south and west negative;
// where placed is false, lat and lon are fillers that no check reads.
struct Expected {
  const char *country, *code, *name;
  bool placed;
  double lat, lon;
};

// In the order of kList, since the test pairs the two by index. The hemisphere letter alone gives
// the sign, a dash before a number being just a separator: -33S41'55" is -(33 + 41/60 + 55/3600),
// about -33.6986, and -151E03'20" stays positive.
constexpr Expected kSites[] = {
    {"AFG", "k", "Kabul / Pol-e-Charkhi", true, 34 + 32 / 60.0, 69 + 20 / 60.0},
    {"AFG", "x", "Khost", true, 33 + 14 / 60.0, 69 + 49 / 60.0},
    {"AFS", "", "Meyerton", true, -(26 + 35 / 60.0), 28 + 8 / 60.0},
    {"AFS", "j", "Johannesburg", true, -(26 + 7 / 60.0 + 40 / 3600.0),
     28 + 12 / 60.0 + 20 / 3600.0},
    {"ARG", "b", "Buenos Aires", true, -(34 + 37 / 60.0 + 19 / 3600.0),
     -(58 + 21 / 60.0 + 18 / 3600.0)},
    {"ARG", "xx", "Unknown site", false, 0, 0},
    {"ASC", "", "Ascension Island", true, -(7 + 54 / 60.0), -(14 + 23 / 60.0)},
    {"AUS", "ct", "VKS737 Charter Towers QLD", true, -(20 + 5 / 60.0 + 6 / 3600.0),
     146 + 15 / 60.0 + 34 / 3600.0},
    {"AUS", "du", "Dural/Sydney NSW", true, -(33 + 41 / 60.0 + 55 / 3600.0),
     151 + 3 / 60.0 + 20 / 3600.0},
    {"AUS", "ku", "Kununurra WA", true, -(15 + 49 / 60.0), 128 + 40 / 60.0},
    {"AUS", "mi", "RFDS Mount Isa QLD", true, -(20 + 43 / 60.0 + 31 / 3600.0),
     139 + 29 / 60.0 + 14 / 3600.0},
    {"HWA", "L", "Lualualei", true, 21 + 25 / 60.0 + 12 / 3600.0, -(158 + 8 / 60.0 + 54 / 3600.0)},
    {"E", "to", "Torrejon de Ardoz", true, 40.5, -(3 + 27 / 60.0)},
    {"XUU", "", "Unknown site", false, 0, 0},
};

}  // namespace

TEST(SiteList, EveryFormOfLine) {
  ops::SiteListCounts counts;
  std::vector<Site> sites = ops::ReadSiteList(kList, &counts);
  // Must stop the test on a mismatch, because the loop below uses the same index in kSites.
  ASSERT_EQ(sites.size(), std::size(kSites));
  for (size_t i = 0; i < sites.size(); ++i) {
    const Expected& e = kSites[i];
    SCOPED_TRACE(std::string(e.country) + "-" + e.code);
    EXPECT_EQ(sites[i].country, e.country);
    EXPECT_EQ(sites[i].code, e.code);
    EXPECT_EQ(sites[i].name, e.name);
    ASSERT_EQ(sites[i].placed, e.placed);
    if (!e.placed) continue;
    EXPECT_NEAR(sites[i].point.lat, e.lat, 1e-9);
    EXPECT_NEAR(sites[i].point.lon, e.lon, 1e-9);
  }
  // Left: the deeper note, the frequency's line and the closing note.
  EXPECT_EQ(counts.sites, int(std::size(kSites)));
  // ARG-xx and XUU, which are also among the 14 in counts.sites: a site without coordinates is
  // kept, not dropped.
  EXPECT_EQ(counts.unplaced, 2);
  EXPECT_EQ(counts.left, 3);
  // Lines ending in CR LF read the same.
  std::string crlf;
  for (char c : std::string(kList)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::vector<Site> again = ops::ReadSiteList(crlf, &counts);
  ASSERT_EQ(again.size(), sites.size());
  // Names are where a stray CR would show: "xx-Unknown site" has no coordinates after it, so its
  // name runs to the end of the line.
  for (size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].name, sites[i].name);
}

// The limits themselves are valid, so 90S and 180W pass while 91N and 181E fail, and minutes stop
// at 59. Both halves need their minutes: 00N18 gives 18/60 = 0.3, but 52N-12E54 is refused.
TEST(SiteList, CoordinatesOrNone) {
  struct Case {
    const char* text;
    bool ok;
    double lat, lon;
  } cases[] = {
      {"52N38-12E54", true, 52 + 38 / 60.0, 12 + 54 / 60.0},
      {"00N18-06E42", true, 0.3, 6.7},
      {"90S00-180W00", true, -90, -180},
      {"91N00-12E00", false, 0, 0},
      {"52N60-12E00", false, 0, 0},
      {"52N38-181E00", false, 0, 0},
      {"52X38-12E54", false, 0, 0},
      {"52N38", false, 0, 0},
      {"52N-12E54", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Case& c : cases) {
    GeoPoint p;
    size_t used = 0;
    ASSERT_EQ(ops::ReadCoordinates(c.text, &p, &used), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_NEAR(p.lat, c.lat, 1e-9) << c.text;
    EXPECT_NEAR(p.lon, c.lon, 1e-9) << c.text;
    // On success the reader reports how many characters it took, here the whole text.
    EXPECT_EQ(used, std::string(c.text).size()) << c.text;
  }
}

TEST(SiteTable, TheSiteOfAScheduleLine) {
  ops::SiteListCounts counts;
  const ops::SiteTable table = ops::SiteTable::OfText(kList, &counts);
  // Remarks hold a code within the home country itu, or a slash and another country, with or
  // without a code, which then replaces itu.
  struct Case {
    const char *itu, *remarks, *name;  // nullptr: no site
  } cases[] = {
      {"AFG", "x", "Khost"},            // a code of the home country
      {"AFG", " x ", "Khost"},          // blanks around it
      {"AFS", "", "Meyerton"},          // empty: the main site
      {"D", "/AFS", "Meyerton"},        // the main site of another country
      {"D", "/AFS-j", "Johannesburg"},  // site j of another country
      {"ASC", "", "Ascension Island"},  // the only site
      {"HWA", "", "Lualualei"},         // one site, with a code
      {"AFG", "", nullptr},             // sites with codes only: no main site
      {"AFG", "q", nullptr},            // a code the list lacks
      {"AFG", "X", nullptr},            // codes are told by their case
      {"D", "/ZZZ-a", nullptr},         // a country the list lacks
      {"ARG", "xx", "Unknown site"},    // listed without coordinates
  };
  for (const Case& c : cases) {
    const Site* s = table.siteOf(c.itu, c.remarks);
    if (c.name == nullptr) {
      EXPECT_EQ(s, nullptr) << c.itu << " " << c.remarks;
      continue;
    }
    // Ends the test before the null pointer would be followed on the next line.
    ASSERT_NE(s, nullptr) << c.itu << " " << c.remarks;
    EXPECT_EQ(s->name, c.name);
  }
  // A found site may still lack coordinates, so callers have to look at placed as well as at the
  // pointer. The loop has already shown this lookup is not null.
  EXPECT_FALSE(table.siteOf("ARG", "xx")->placed);
}

namespace {

// A file that cannot be opened gives an empty text, not an error; the caller has to notice.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string SharedSchedulePath() {
  const char* dir = std::getenv("ORLX_TEST_DATA");
  return std::string(dir ? dir : ORLX_SOURCE_DIR "/../shared/data") + "/sked-a25.csv";
}

}  // namespace

TEST(SiteTable, TheBuiltinTableIsTheShippedList) {
  ops::SiteListCounts counts;
  const ops::SiteTable read =
      ops::SiteTable::OfText(FileText(ORLX_SOURCE_DIR "/data/sked-sites.txt"), &counts);
  const ops::SiteTable builtin(ops::BuiltinSites());
  // Catches a list file that is missing or cut short, which would otherwise show up just as a
  // difference in size.
  ASSERT_GT(counts.sites, 1000);
  ASSERT_EQ(builtin.sites().size(), read.sites().size());
  for (size_t i = 0; i < read.sites().size(); ++i) {
    const Site &a = builtin.sites()[i], &b = read.sites()[i];
    ASSERT_EQ(a.country, b.country);
    ASSERT_EQ(a.code, b.code);
    ASSERT_EQ(a.name, b.name);
    ASSERT_EQ(a.placed, b.placed);
    // A millionth of a degree is about 0.1 m of latitude. Unplaced sites are compared too, so
    // their points must also agree.
    ASSERT_NEAR(a.point.lat, b.point.lat, 1e-6);
    ASSERT_NEAR(a.point.lon, b.point.lon, 1e-6);
  }
  const Site* oman = builtin.siteOf("D", "/OMA-a");
  ASSERT_NE(oman, nullptr);
  EXPECT_TRUE(oman->placed);
}

// What share of the shared schedule's lines name a site with coordinates:
// the figure the README gives.
TEST(SiteTable, CoverageOfTheSharedSchedule) {
  std::ifstream in(SharedSchedulePath(), std::ios::binary);
  if (!in) GTEST_SKIP() << "no shared schedule at " << SharedSchedulePath();
  const ops::SiteTable table(ops::BuiltinSites());
  std::string line;
  std::getline(in, line);  // the column names
  int lines = 0, placed = 0, listed = 0;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream s(line);
    // A separator at the end of the line adds no empty field, so a line with empty remarks can
    // come out with seven fields; the lookup below then passes "" and gets the main site.
    for (std::string f; std::getline(s, f, ';');) fields.push_back(f);
    // Shorter lines are left out of the total too, so they do not lower the share.
    if (fields.size() < 7) continue;
    ++lines;
    const Site* site = table.siteOf(fields[3], fields.size() > 7 ? fields[7] : "");
    listed += site != nullptr;
    placed += site != nullptr && site->placed;
  }
  // Also keeps the divisions below from dividing by zero.
  ASSERT_GT(lines, 9000);
  std::printf("%d lines: %d (%.1f%%) name a site with coordinates, %d (%.1f%%) a listed site\n",
              lines, placed, 100.0 * placed / lines, listed, 100.0 * listed / lines);
  // Integer arithmetic, so the multiplication has to come first: 9001 lines give 63007 / 10 =
  // 6300, and at least 6301 must be placed.
  EXPECT_GT(placed, lines * 7 / 10);
}
