#include <gtest/gtest.h>

#include "platform/monochrome.h"

namespace platform {
namespace {

TEST(Monochrome, EachAttributeAsAMonochromeScreenShowsIt) {
  struct Case {
    uint8_t attr;
    const char* what;
    MonoLook look;  // bold, reverse, underline, blink, hidden
  };
  const Case cases[] = {
      {0x07, "light grey on black: normal", {}},
      {0x0F, "white on black: bright", {true, false, false, false, false}},
      {0x0E, "yellow on black (list items, fields)", {true, false, false, false, false}},
      {0x08, "dark grey (shadows) is not bright", {}},
      {0x70, "black on light grey (highlight)", {false, true, false, false, false}},
      {0xF0, "highlight on a tagged item: blinking", {false, true, false, true, false}},
      {0x4B, "light cyan on red (tagged item)", {true, false, true, false, false}},
      {0x4E, "yellow on red (key labels)", {true, false, true, false, false}},
      {0x01, "blue on black: underline", {false, false, true, false, false}},
      {0x09, "light blue on black: bright underline", {true, false, true, false, false}},
      {0x17, "light grey on blue (main screen)", {}},
      {0x1F, "white on blue (chooser frames)", {true, false, false, false, false}},
      {0x7E, "yellow on light grey (entry panel)", {true, false, false, false, false}},
      {0x30, "black on cyan", {false, true, false, false, false}},
      {0x00, "black on black: nothing", {false, false, false, false, true}},
      {0x77, "grey on grey: nothing", {false, false, false, false, true}},
      {0x87, "blink bit", {false, false, false, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(MonochromeLook(c.attr), c.look) << c.what;
}

// Plain, tagged, highlighted and highlighted-tagged items look different
// from each other, in the colours the program's lists set and in the
// toolkit's monochrome set.
TEST(Monochrome, ListItemsHighlightAndTagsLookDifferent) {
  const uint8_t programLists[] = {0x0E, 0x4B, 0x70, 0xF0};
  const uint8_t monochromeSet[] = {0x07, 0x0F, 0x70, 0xF0};
  for (const auto& group : {programLists, monochromeSet})
    for (int i = 0; i < 4; ++i)
      for (int j = i + 1; j < 4; ++j)
        EXPECT_NE(MonochromeLook(group[i]), MonochromeLook(group[j]))
            << int(group[i]) << " and " << int(group[j]);
}

// Frames, shades and blocks are never bold, whatever their colour: xterm's
// bold strikes the glyph a pixel wider, and a bold frame replaced later
// left dots in the cells beside it. Text keeps its bold, and a glyph's
// other looks stay as its attribute's.
TEST(Monochrome, GraphicCharactersAreNeverBold) {
  for (int attr = 0; attr < 256; ++attr) {
    for (int ch : {0xB0, 0xB2, 0xBA, 0xC9, 0xCD, 0xDB, 0xDF}) {
      MonoLook expected = MonochromeLook(uint8_t(attr));
      expected.bold = false;
      EXPECT_EQ(MonochromeCellLook(uint8_t(ch), uint8_t(attr)), expected) << attr << " " << ch;
    }
    for (int ch : {int('A'), int(' '), 0xAF, 0xE0})
      EXPECT_EQ(MonochromeCellLook(uint8_t(ch), uint8_t(attr)), MonochromeLook(uint8_t(attr)))
          << attr << " " << ch;
  }
}

}  // namespace
}  // namespace platform
