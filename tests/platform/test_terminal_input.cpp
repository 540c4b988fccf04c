#include <gtest/gtest.h>

#include <string>

#include "platform/mouse_driver.h"
#include "platform/terminal_display.h"
#include "platform/terminal_input.h"
#include "platform/terminfo_lookup.h"

namespace platform {
namespace {

TEST(TerminalMouse, DecidedByTerminfoWithTheLinuxConsoleLeftOut) {
  struct Case {
    const char* term;
    bool kmous, xm, expected;
  } kCases[] = {
      {"xterm-256color", true, true, true},
      {"tmux-256color", true, false, true},
      {"a-terminal-nobody-listed", false, true, true},  // XM alone is enough
      {"another-one", true, false, true},
      {"vt100", false, false, false},
      {"linux", true, false, false},  // kmous for its own mouse server, no xterm reports
      {"linux-16color", true, false, false},
      {"dumb", true, true, false},
      {"", true, true, false},
      {nullptr, true, true, false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(TerminalReportsMouse(c.term, c.kmous, c.xm), c.expected)
        << (c.term ? c.term : "(null)");
}

// The terminals the program is used on most keep the answer they had when
// it went by terminal names; read from this machine's terminfo.
TEST(TerminalMouse, CommonTerminalsAsTheirTerminfoSays) {
  struct Case {
    const char* term;
    bool expected;
  } kCases[] = {
      {"xterm", true},
      {"xterm-256color", true},
      {"tmux", true},
      {"tmux-256color", true},
      {"screen", true},
      {"screen-256color", true},
      {"rxvt-unicode", true},
      {"linux", false},
      {"vt100", false},
      {"dumb", false},
      {"no-such-terminal", false},
  };
  for (const Case& c : kCases) {
    const bool mouse = TerminalReportsMouse(c.term, TerminfoHasString(c.term, "kmous"),
                                            TerminfoHasString(c.term, "XM"));
    EXPECT_EQ(mouse, c.expected) << c.term;
  }
  EXPECT_TRUE(TerminfoHasString("xterm", "XM"));  // an extended capability
  EXPECT_FALSE(TerminfoHasString("tmux", "XM"));
  EXPECT_FALSE(TerminfoHasString(nullptr, "kmous"));
}

std::string Show(bool delivered, const MouseAtCell& at) {
  if (!delivered) return "-";
  return std::to_string(at.col) + "," + std::to_string(at.row) + " " + std::to_string(at.buttons);
}

// The PC screen of 25 rows centred in a terminal of 100 x 29: column 0 at
// terminal column 11 (1-based), row 0 at terminal row 3.
ScreenPlacement Centred() {
  return PlaceScreen(29, 100, 25);
}

TEST(MouseMapper, OnlyButtonsPressedOnTheScreenCount) {
  constexpr uint16_t L = kPrimaryButton, R = kSecondaryButton;
  struct Step {
    int col, row;
    uint16_t buttons;
    const char* expected;  // "col,row buttons" on the PC screen, "-" when left out
  } kSteps[] = {
      {5, 5, 0, "-"},         // a move beside the screen
      {11, 3, 0, "0,0 0"},    // onto its first cell
      {11, 3, L, "0,0 1"},    // pressed there
      {3, 40, L, "0,24 1"},   // dragged off: pulled to the edge
      {3, 40, 0, "0,24 0"},   // let go off the screen: still heard
      {3, 40, 0, "-"},        // then nothing more out there
      {2, 2, R, "-"},         // pressed beside the screen: does not count
      {50, 10, R, "39,7 0"},  // dragged on: seen, without the button
      {50, 10, R | L, "39,7 1"},
      {95, 10, R | L, "79,7 1"},
      {95, 10, 0, "79,7 0"},
  };
  MouseMapper mapper;
  const ScreenPlacement p = Centred();
  for (const Step& s : kSteps) {
    MouseAtCell at;
    const bool delivered = mapper.map(MouseReport{s.col, s.row, s.buttons}, p, &at);
    EXPECT_EQ(Show(delivered, at), s.expected) << s.col << "," << s.row << " " << s.buttons;
  }
}

TEST(MouseMapper, ShortTerminalShowsTheBottomRowsAndTooSmallShowsNone) {
  MouseMapper mapper;
  MouseAtCell at;
  // Track Mode's 50 rows on 80 x 25: PC rows 25 to 49 on terminal rows 1 to 25.
  const ScreenPlacement shortOne = PlaceScreen(25, 80, 50);
  ASSERT_TRUE(mapper.map(MouseReport{1, 1, kPrimaryButton}, shortOne, &at));
  EXPECT_EQ(at, (MouseAtCell{0, 25, kPrimaryButton}));
  ASSERT_TRUE(mapper.map(MouseReport{80, 25, 0}, shortOne, &at));
  EXPECT_EQ(at, (MouseAtCell{79, 49, 0}));

  for (const ScreenPlacement& tooSmall : {PlaceScreen(24, 80, 25), PlaceScreen(25, 79, 50)}) {
    EXPECT_FALSE(mapper.map(MouseReport{1, 1, kPrimaryButton}, tooSmall, &at));
    EXPECT_FALSE(mapper.map(MouseReport{1, 1, 0}, tooSmall, &at));
  }
}

}  // namespace
}  // namespace platform
