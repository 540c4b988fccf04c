/*
 * Paints the main screen's picture on a headless console and reads characters and colour
 * attributes back cell by cell. The fixture gives each test a fresh program with the picture
 * already shown, so the drawing calls for messages, status line and form fields work over a known
 * background. The checks look beyond the written text as well, because these calls share one
 * screen with the frame and labels and must not spill into them. Rows and columns count from 1.
 */
#include <gtest/gtest.h>

#include "app/screen_images.h"
#include "screen/main_screen.h"
#include "support/headless.h"
#include "ui/screen_image.h"

using testing_support::Headless;

namespace {

struct MainScreen : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    logbook::FillDayNames(h.program.log.dayNames);
    ui::ShowScreenImage(h.tk(), app::MainScreenImageBytes(), 0, 0);
  }
  Headless h;
  // Bound to a member of h, so h has to stay declared before it: members are initialised in
  // declaration order.
  screen::Program& p = h.program;
};

}  // namespace

// The places and colours the main screen fixes.
TEST_F(MainScreen, PictureHoldsTheLayout) {
  // The text starts at col and has one colour throughout. Entries made of blanks pin the colour of
  // empty fields, such as the 30 cells from column 38 to 67 in row 13.
  struct Case {
    int row, col;
    std::string text;
    uint8_t attr;
  } cases[] = {
      {1, 1, "\xC9\xCD", 11},
      {25, 80, "\xBC", 11},
      {12, 1, "\xBA", 11},
      {3, 40, " ", 23},
      {2, 2, "\xC9\xCD", 14},
      {3, 4, "F1", 78},
      {3, 9, "Enter", 78},
      {7, 4, "F2", 78},
      {7, 9, "Search", 78},
      {11, 4, "F3", 78},
      {11, 9, "List", 78},
      {15, 4, "F4", 78},
      {15, 9, "Sort", 78},
      {19, 4, "F5", 78},
      {19, 9, "Track Mode", 78},
      {23, 4, "F6", 78},
      {23, 9, "Write ASCII", 78},
      {18, 73, "\xC9", 14},
      {20, 79, "\xBC", 14},
      {19, 68, "Quit", 78},
      {22, 74, "\xC9", 14},
      {23, 67, "Delete", 78},
      {4, 24, "Records :", 11},
      {4, 34, "      ", 11},
      {4, 42, "Max Records :", 11},
      {4, 56, "        ", 11},
      {6, 18, "Time Zone :", 11},
      {7, 17, "\xC9", 11},
      {17, 70, "\xBC", 11},
      {8, 18, " ", 126},
      {9, 20, "Day(s)", 78},
      {9, 27, "         ", 14},
      {9, 36, "UTC", 78},
      {11, 20, "Time", 78},
      {11, 27, "    ", 14},
      {11, 31, "UTC", 78},
      {13, 20, "Location - Station", 78},
      {13, 38, std::string(30, ' '), 14},
      {15, 20, "Frequency(s)", 78},
      {15, 33, std::string(30, ' '), 14},
      {15, 63, "KHZ", 78},
      {18, 17, std::string(55, ' '), 7},
      {23, 53, "    ", 23},  // where "Beta" goes
  };
  for (const Case& c : cases) {
    const std::string& text = c.text;
    // The last column is inclusive, hence the minus one: "F1" at column 4 reads columns 4 to 5.
    EXPECT_EQ(h.text(c.row, c.col, c.col + int(text.size()) - 1), text) << c.row << "," << c.col;
    for (int i = 0; i < int(text.size()); ++i)
      EXPECT_EQ(h.attr(c.row, c.col + i), c.attr) << c.row << "," << c.col + i;
  }
  // The logo: double-line characters in yellow on blue, rows 20 to 24.
  int logoCells = 0;
  for (int r = 20; r <= 24; ++r)
    for (int c = 21; c <= 65; ++c)
      if (h.ch(r, c) != ' ') {
        ++logoCells;
        // The attribute is background times 16 plus foreground: blue 1 and yellow 14 give 30.
        EXPECT_EQ(h.attr(r, c), 30) << r << "," << c;
        EXPECT_TRUE(h.ch(r, c) >= 0xB9 && h.ch(r, c) <= 0xCE) << r << "," << c;
      }
  // Blank cells are skipped above, so without a minimum count an empty logo area would pass.
  EXPECT_GT(logoCells, 60);
}

TEST_F(MainScreen, MessagesAreFiftyOneCharactersCentredAsListed) {
  struct Case {
    int n, leading;
    const char* words;
  } cases[] = {
      {1, 13, "Loading Log into EMS....."},
      {2, 4, "Select Main Menu Option using FUNCTION keys"},
      {3, 11, "F1 = Validate   ESC = Abort"},
      {4, 17, "Sorting Data..."},
      {5, 5, "Writing Log Data to ASCII file (ORLX.TXT)"},
      {6, 16, "One Moment Please..."},
      {7, 12, "Select Criteria to Search"},
      {8, 16, "Select Day to search"},
      {9, 12, "Enter TIME (hhmm) to search"},
      {10, 9, "Enter STATION - PROGRAM to search"},
      {11, 13, "Writing Sorted Data to Disk"},
      {12, 6, "Deleting Tagged Records - Writing New File"},
      {13, 15, "Select Sort Criteria"},
      {14, 2, "Select Criteria to Search for DELETION tagging"},
  };
  for (const Case& c : cases) {
    std::string expect = std::string(size_t(c.leading), ' ') + c.words;
    // Columns 17 to 67 are 51 cells. Message 4 has 17 blanks and 15 characters, so 19 more blanks
    // follow; this padding is what wipes a longer message shown before it.
    expect.resize(51, ' ');
    EXPECT_EQ(screen::MessageText(c.n), expect) << c.n;
    screen::ShowMessage(p, int16_t(c.n));
    EXPECT_EQ(h.text(18, 17, 67), expect) << c.n;
    EXPECT_EQ(h.attr(18, 17), 15);
    EXPECT_EQ(h.attr(18, 67), 15);
    EXPECT_EQ(h.attr(18, 68), 7);  // the panel beyond the text keeps its colour
  }
}

TEST_F(MainScreen, MessageNumbersOutsideTheTableChangeNothing) {
  // A real message goes up first, so that clearing the row would be noticed as well as writing to
  // it.
  screen::ShowMessage(p, 2);
  const std::string before = h.text(18);
  for (int16_t n : {0, 15, -1}) {
    screen::ShowMessage(p, n);
    EXPECT_EQ(h.text(18), before) << n;
    EXPECT_EQ(screen::MessageText(n), "");
  }
}

TEST_F(MainScreen, StatusLineLeavesNoDigitBehind) {
  p.log.recordCount = 100;
  p.log.maxRecords = 5000;
  p.clock.timeZoneName = "GMT";
  screen::DrawStatusLine(p);
  EXPECT_EQ(h.text(4, 24, 63), "Records : 100     Max Records : 5000    ");
  EXPECT_EQ(h.text(6, 18, 32), "Time Zone : GMT");
  // The picture has colour 11 in this cell; 14 shows that the value brings its own.
  EXPECT_EQ(h.attr(4, 34), 14);
  EXPECT_EQ(h.attr(6, 30), 14);
  p.log.recordCount = 98;
  p.log.maxRecords = 1147;
  screen::DrawStatusLine(p);
  // Both new numbers are drawn over older ones. Without padding to six cells, 98 over 100 would
  // read 980.
  EXPECT_EQ(h.text(4, 34, 39), "98    ");
  EXPECT_EQ(h.text(4, 56, 63), "1147    ");
  p.log.recordCount = -3;
  screen::DrawStatusLine(p);
  EXPECT_EQ(h.text(4, 34, 39), "-3    ");
}

TEST_F(MainScreen, OverlongZoneNameStopsInsideTheFrame) {
  p.clock.timeZoneName = std::string(70, 'Z');
  screen::DrawStatusLine(p);
  // From column 30 only 50 of the 70 letters fit before the frame at column 80. The start of row 7
  // is checked too, since text running on past the edge would land there.
  EXPECT_EQ(h.text(6, 30, 79), std::string(50, 'Z'));
  EXPECT_EQ(h.ch(6, 80), 0xBA);
  EXPECT_EQ(h.text(7, 1, 3), "\xBA\xBA ");
}

TEST_F(MainScreen, FormFieldsShowTheRecord) {
  logbook::LogRecord& r = p.log.currentRecord;
  r = logbook::BlankRecord();
  r.day = 4;
  logbook::SetField(r.time, "2330");
  logbook::SetField(r.station, "123456789012345678901234567890");
  logbook::SetField(r.frequencies, "9645 11625");
  screen::ClearFormFields(p);
  screen::ShowFormFields(p);
  EXPECT_EQ(h.text(9, 27, 35), "Wednesday");
  EXPECT_EQ(h.text(11, 27, 30), "2330");
  // Reads one cell more on either side of the 30-character field: the "n" ending the label at
  // column 37 and the blank at 68.
  EXPECT_EQ(h.text(13, 37, 68), "n123456789012345678901234567890 ");
  EXPECT_EQ(h.text(15, 33, 62), "9645 11625" + std::string(20, ' '));
  EXPECT_EQ(h.attr(13, 38), 14);

  // A shorter name leaves the rest of its field as it was...
  r.day = 10;
  screen::ShowFormFields(p);
  // "Daily" covers only the first five letters of "Wednesday", so "sday" remains.
  EXPECT_EQ(h.text(9, 27, 35), "Dailysday");
  // ...so callers clear first.
  screen::ClearFormFields(p);
  screen::ShowFormFields(p);
  EXPECT_EQ(h.text(9, 27, 35), "Daily    ");
  // The label follows the nine-cell day field directly, so clearing has to stop at column 35.
  EXPECT_EQ(h.text(9, 36, 38), "UTC");

  // No day, and a day code without a name, show as blanks.
  for (int16_t day : {0, 11, -1, 0x2020}) {
    // Wednesday is drawn first so that blanks can only come from the second call writing over all
    // nine cells. The value 0x2020 is a day whose two bytes are both blanks.
    r.day = 4;
    screen::ShowFormFields(p);
    r.day = day;
    screen::ShowFormFields(p);
    EXPECT_EQ(h.text(9, 27, 35), "         ") << day;
  }
  screen::ClearFormFields(p);
  EXPECT_EQ(h.text(13, 38, 67), std::string(30, ' '));
  EXPECT_EQ(h.text(11, 27, 30), "    ");
}
