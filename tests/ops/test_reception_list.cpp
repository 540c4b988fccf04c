// The line orlx --heard prints for a reception: every column in its place
// whatever the fields hold, and the filters of the list.
#include <gtest/gtest.h>

#include <string>

#include "ops/log_query.h"
#include "ops/reception_list.h"

namespace {

using logbook::CalendarDate;
using logbook::Reception;

Reception Sample() {
  Reception r;
  r.date = {2026, 12, 22};
  r.hour = 21;
  r.minute = 5;
  r.second = 9;
  r.khz = std::string("9580.5");
  r.mode = std::string("AM");
  r.station = std::string("B - Radio Nacional");
  r.language = std::string("P");
  r.target = std::string("SAm");
  r.sinpo = std::string("45434");
  r.strength = -12;
  r.remarks = std::string("ID at 2100");
  r.qslSent = CalendarDate{2026, 12, 23};
  return r;
}

TEST(ReceptionLine, EveryColumnInItsPlace) {
  const struct {
    void (*change)(Reception&);
    const char* line;
  } cases[] = {
      {[](Reception&) {},
       "2026-12-22 21:05:09     9580.5 AM       B - Radio Nacional             45434  -12 "
       "sent 2026-12-23     P          SAm        ID at 2100"},
      // The card come, no SINPO or strength, a year and hour of one digit's
      // worth, no remarks: the blanks at the end cut.
      {[](Reception& r) {
         r.date = {1999, 1, 2};
         r.hour = 0;
         r.second = 0;
         r.sinpo.clear();
         r.strength.reset();
         r.qslReceived = CalendarDate{2027, 2, 28};
         r.remarks.clear();
         r.target.clear();
       },
       "1999-01-02 00:05:00     9580.5 AM       B - Radio Nacional                        "
       "received 2027-02-28 P"},
      // Nothing sent; fields as long as their columns; a strength above S9.
      {[](Reception& r) {
         r.qslSent.reset();
         r.khz = "1234567.25";
         r.mode = "USBWIDE1";
         r.station = "ABC - 012345678901234567890123";
         r.strength = 9999;
         r.language = "0123456789";
         r.target = "ABCDEFGHIJ";
       },
       "2026-12-22 21:05:09 1234567.25 USBWIDE1 ABC - 012345678901234567890123 45434 9999 "
       "-                   0123456789 ABCDEFGHIJ ID at 2100"},
  };
  for (const auto& c : cases) {
    Reception r = Sample();
    c.change(r);
    EXPECT_EQ(ops::ReceptionLine(r), c.line);
    std::string appended = "before\n";
    ops::AppendReceptionLine(appended, r);
    EXPECT_EQ(appended, std::string("before\n") + c.line);
  }
}

TEST(ReceptionFilter, FindIgnoresCaseAndAccentsWithinTheStation) {
  const struct {
    const char* station;
    const char* find;
    bool passes;
  } cases[] = {
      {"B - Radio Nacional", "NACIONAL", true},
      {"B - R\xA0"
       "dio Nacional",
       "radio", true},  // á, code page 437
      {"B - Radio Nacional", "nacionale", false},
      {"B - Radio", "radio nacional", false},  // longer than the station
      {"B - Radio Nacional", "", true},
  };
  for (const auto& c : cases) {
    Reception r = Sample();
    r.station = c.station;
    ops::ReceptionFilter f;
    f.find = ops::FoldedText(c.find);
    EXPECT_EQ(ops::Passes(r, f), c.passes) << c.station << " / " << c.find;
  }
}

}  // namespace
