#include <gtest/gtest.h>

#include <set>

#include "support/headless.h"
#include "ui/opener.h"

using testing_support::Headless;

namespace {

// Old picture: '.' on attribute 0x11; new picture: a letter per column on 0x4E.
struct Transition : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    h.machine.screen.clear(0x11);
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        h.machine.screen.set(r, c, platform::Cell{'.', 0x11});
        size_t i = (size_t(r) * 80 + size_t(c)) * 2;
        buffer[i] = uint8_t('A' + c % 26);
        buffer[i + 1] = 0x4E;
      }
    // Watch the first pause: the columns showing the new picture then.
    h.host.onPump = [this](const platform::Machine& m) {
      if (++pumps != 1) return;
      for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
          if (m.screen.at(r, c).attr == 0x4E) firstStepColumns.insert(c + 1);
    };
  }
  void expectScreenEqualsBuffer() {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        size_t i = (size_t(r) * 80 + size_t(c)) * 2;
        ASSERT_EQ(h.machine.screen.at(r, c), (platform::Cell{buffer[i], buffer[i + 1]}))
            << r << "," << c;
      }
  }
  Headless h;
  ui::TransitionBuffer buffer = ui::MakeTransitionBuffer();
  int pumps = 0;
  std::set<int> firstStepColumns;
};

}  // namespace

// Forty steps each way: the opening pauses after every step, the closing
// after all but the last, twice as long (on the headless clock).
TEST_F(Transition, OpeningStartsInTheMiddleAndEndsAsTheBuffer) {
  const uint64_t start = h.machine.milliseconds();
  ui::OpenTransition(h.tk(), buffer, ui::TransitionPace());
  EXPECT_EQ(firstStepColumns, (std::set<int>{40, 41}));
  expectScreenEqualsBuffer();
  EXPECT_EQ(h.machine.milliseconds() - start, 40u * 4);
}

TEST_F(Transition, ClosingStartsAtTheEdgesAndEndsAsTheBuffer) {
  const uint64_t start = h.machine.milliseconds();
  ui::CloseTransition(h.tk(), buffer, ui::TransitionPace());
  EXPECT_EQ(firstStepColumns, (std::set<int>{1, 80}));
  expectScreenEqualsBuffer();
  // The last step is shown at once, without a pause after it.
  EXPECT_EQ(h.machine.milliseconds() - start, 39u * 8 + 1);
}

TEST_F(Transition, CellCopyRuleSkipsEmptyCellsAndKeepsAttributes) {
  buffer[0] = 0, buffer[1] = 0;    // (1,1) not copied
  buffer[2] = 'z', buffer[3] = 0;  // (1,2) character only
  ui::OpenTransition(h.tk(), buffer, 0);
  EXPECT_EQ(h.machine.screen.at(0, 1), (platform::Cell{'z', 0x11}));
  // (1,1) keeps what slid there from column 2 in the previous step.
  EXPECT_NE(h.machine.screen.at(0, 0).attr, 0x4E);
}

TEST_F(Transition, FiftyRowScreenStaysInsideBufferAndScreen) {
  h.machine.screen.setRowMode(50);
  ui::OpenTransition(h.tk(), buffer, 0);
  ui::CloseTransition(h.tk(), buffer, 0);
  EXPECT_EQ(h.machine.screen.at(24, 0).attr, 0x4E);
  EXPECT_EQ(h.machine.screen.at(25, 0).attr, 0x07);  // rows below the buffer untouched
}
