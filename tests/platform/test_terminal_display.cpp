#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal_display.h"

namespace platform {
namespace {

TEST(ScreenPlacement, CentredShortenedOrTooSmall) {
  struct Case {
    int termCols, termRows, screenRows;
    int top, left, firstShown;
    bool tooSmall;
  } kCases[] = {
      {80, 25, 25, 0, 0, 0, false},    // exact
      {100, 31, 25, 3, 10, 0, false},  // larger: centred
      {101, 30, 25, 2, 10, 0, false},  // an odd margin: the extra cell right and below
      {200, 60, 25, 17, 60, 0, false}, {79, 25, 25, 0, 0, 0, true},  // narrower
      {80, 24, 25, 0, 0, 0, true},                                   // shorter
      {120, 10, 25, 0, 0, 0, true},    {0, 0, 25, 0, 0, 0, true},    // no size known
      {80, 25, 50, 0, 0, 25, false},  // Track Mode's 50 rows: the bottom 25 shown
      {90, 40, 50, 0, 5, 10, false},   {80, 50, 50, 0, 0, 0, false},
      {100, 54, 50, 2, 10, 0, false},  {80, 24, 50, 0, 0, 0, true},
  };
  for (const Case& c : kCases) {
    const ScreenPlacement p = PlaceScreen(c.termRows, c.termCols, c.screenRows);
    SCOPED_TRACE(testing::Message()
                 << c.screenRows << " rows on " << c.termCols << " x " << c.termRows);
    EXPECT_EQ(p.termRows, c.termRows);
    EXPECT_EQ(p.termCols, c.termCols);
    EXPECT_EQ(p.rows, c.screenRows);
    EXPECT_EQ(p.tooSmall, c.tooSmall);
    if (c.tooSmall) continue;  // nothing of the screen is shown: where is no matter
    EXPECT_EQ(p.top, c.top);
    EXPECT_EQ(p.left, c.left);
    EXPECT_EQ(p.firstShown, c.firstShown);
  }
}

// NO_COLOR asks for no colours when set to anything but the empty text.
TEST(NoColour, AskedByAnyTextButTheEmptyOne) {
  const char* was = std::getenv("NO_COLOR");
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  struct Case {
    const char* value;  // nullptr: not set
    bool asked;
  } kCases[] = {{nullptr, false}, {"", false}, {"1", true}, {"0", true}, {"no", true}};
  for (const Case& c : kCases) {
    if (c.value)
      setenv("NO_COLOR", c.value, 1);
    else
      unsetenv("NO_COLOR");
    EXPECT_EQ(NoColourAsked(), c.asked) << (c.value ? c.value : "(not set)");
  }
  if (saved)
    setenv("NO_COLOR", saved->c_str(), 1);
  else
    unsetenv("NO_COLOR");
}

}  // namespace
}  // namespace platform
