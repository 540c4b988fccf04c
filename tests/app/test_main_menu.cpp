#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "support/headless.h"

using testing_support::Headless;
using namespace platform::scan;

// The tail is in the code page; only a-z become capitals: ü, é, á, ñ, ß and
// the Greek letters stay as they are.
TEST(MainMenu, ZoneNameFromCommandTail) {
  struct Case {
    const char* tail;
    const char* name;
  } cases[] = {{"", "EST"},
               {"   ", "EST"},
               {" pst", "PST"},
               {" est", "EST"},
               {" gmt ", "GMT "},
               {"  Cst", "CST"},
               {" ut\x82", "UT\x82"},
               {" z\x81rich", "Z\x81RICH"},
               {" bogot\xA0 \x87\x91\x84\x94\x86\xA4", "BOGOT\xA0 \x87\x91\x84\x94\x86\xA4"},
               {" \xE1\xE3\x9A", "\xE1\xE3\x9A"}};
  for (const Case& c : cases) EXPECT_EQ(app::ZoneNameFromTail(c.tail), c.name) << c.tail;
}

TEST(MainMenu, OnlyExtendedKeysEndTheWait) {
  Headless h;
  h.host.text("ab1\r");
  h.host.key(kEsc, 27);
  h.host.key(kF9, 0);
  h.host.key(kUp, 0xE0);
  EXPECT_EQ(app::WaitForMenuKey(h.program), kF9);
  EXPECT_EQ(app::WaitForMenuKey(h.program), kUp);
  EXPECT_TRUE(h.machine.keyboard.empty());
}

TEST(MainMenu, AQuietHourTakesFewWakeUpsAndTheKeyIsAnsweredThen) {
  Headless h;
  h.host.idle(60 * 60 * 1000);
  h.host.key(kF3, 0);
  const uint64_t before = h.host.pumps();
  EXPECT_EQ(app::WaitForMenuKey(h.program), kF3);
  EXPECT_LE(h.host.pumps() - before, uint64_t(60 * 60 * 1000 / platform::Machine::kRestMs + 1));
  EXPECT_EQ(h.machine.milliseconds(), 60u * 60 * 1000 + 1);

  // The same with a mouse button held down (or its release lost): nothing
  // at the menu repeats, so its wait rests as before.
  h.initToolkit();
  h.host.mouseAt(40, 12, platform::kPrimaryButton);
  h.host.idle(60 * 60 * 1000);
  h.host.key(kF3, 0);
  const uint64_t held = h.host.pumps();
  EXPECT_EQ(app::WaitForMenuKey(h.program), kF3);
  EXPECT_LE(h.host.pumps() - held, uint64_t(60 * 60 * 1000 / platform::Machine::kRestMs + 2));
}
