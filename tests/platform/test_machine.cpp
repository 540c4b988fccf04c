#include <gtest/gtest.h>

#include "support/headless.h"

using platform::Machine;
using testing_support::Headless;
using namespace platform::scan;

namespace {

constexpr int kHourMs = 60 * 60 * 1000;

struct Waits : ::testing::Test {
  // Wake-ups the machine takes to do `wait`: the host's pumps meanwhile.
  template <typename Wait>
  uint64_t pumpsFor(Wait wait) {
    const uint64_t before = h.host.pumps();
    wait();
    return h.host.pumps() - before;
  }
  Headless h;
  platform::Machine& m = h.machine;
};

}  // namespace

TEST_F(Waits, TimedWaitsSleepTheirWholeTimeAndKeysEndThemAtOnce) {
  h.host.idle(2500);
  h.host.key(kEnter, 13);
  EXPECT_EQ(pumpsFor([&] { EXPECT_FALSE(m.waitForKey(2000)); }), 1u);
  EXPECT_EQ(m.milliseconds(), 2000u);
  // The key half a second later ends the next wait then and stays queued.
  EXPECT_LE(pumpsFor([&] { EXPECT_TRUE(m.waitForKey(5000)); }), 2u);
  EXPECT_LE(m.milliseconds(), 2510u);
  EXPECT_EQ(m.keyboard.pop().ch, 13);

  // A pause goes on to its end; keys typed meanwhile wait for the program.
  const uint64_t paused = m.milliseconds();
  h.host.idle(300);
  h.host.key(kEsc, 27);
  h.host.idle(2000);
  EXPECT_LE(pumpsFor([&] { m.pause(2000); }), 4u);
  EXPECT_EQ(m.milliseconds() - paused, 2000u);
  EXPECT_EQ(m.keyboard.size(), 1u);
}

TEST_F(Waits, AnEmptyLookRestsUntilInputEvenWithAButtonHeld) {
  // A quiet hour, then a key: peekKey in a loop, as the main menu polls.
  h.host.idle(kHourMs);
  h.host.key(kF2, 0);
  platform::KeyEvent k;
  int looks = 1;
  while (!m.peekKey(&k)) ++looks;
  EXPECT_LE(looks, kHourMs / Machine::kRestMs + 1);
  EXPECT_EQ(k.scan, kF2);
  m.keyboard.pop();

  // A caller may rest less: the look ends at its time, in one wake-up.
  const uint64_t start = m.milliseconds();
  h.host.idle(1500);
  EXPECT_EQ(pumpsFor([&] { EXPECT_FALSE(m.peekKey(&k, 1500)); }), 1u);
  EXPECT_EQ(m.milliseconds() - start, 1500u);

  // A button held (or its release lost) changes nothing for peekKey and
  // readKey; only the mouse read keeps the short pace, for the loops that
  // repeat while the button stays down.
  h.host.mouseAt(10, 5, platform::kPrimaryButton);
  h.host.idle(kHourMs);
  looks = 0;
  while (!h.host.scriptDone()) {
    EXPECT_FALSE(m.peekKey(&k));
    ++looks;
  }
  EXPECT_LE(looks, kHourMs / Machine::kRestMs + 2);
  h.host.idle(kHourMs);
  h.host.text("x");
  EXPECT_LE(pumpsFor([&] { EXPECT_EQ(m.readKey().ch, 'x'); }),
            uint64_t(kHourMs / Machine::kRestMs + 3));
  h.host.idle(1000);
  int x = 0, y = 0;
  looks = 0;
  while (!h.host.scriptDone()) {
    EXPECT_EQ(m.readMouse(&x, &y), platform::kPrimaryButton);
    ++looks;
  }
  EXPECT_GE(looks, 1000 / Machine::kIdleWaitMs);
}

TEST_F(Waits, TheLocalClockInOneReading) {
  h.host.setNow({2026, 12, 21, 14, 37, 5, 250});
  EXPECT_EQ(m.msPastLocalHour(), (37 * 60 + 5) * 1000 + 250);
  h.host.advance(750);
  EXPECT_EQ(m.timeText(), "14:37:06");
  EXPECT_EQ(m.msPastLocalHour(), (37 * 60 + 6) * 1000);
}
