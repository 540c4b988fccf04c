/*
 * Checks how the log's records are kept in expanded memory, from the number of free pages down to
 * single bytes in a page. Each test builds a machine without a screen, often with a set number of
 * pages, and must start the toolkit before it creates anything. Creating the store fixes the
 * largest record number and takes an array from the array manager, through which records are then
 * stored and fetched by number. The array tests call the manager directly and pass element size
 * and count in the fields of a UI block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "log/array_manager.h"
#include "log/record_store.h"
#include "support/headless.h"
#include "ui/screen_output.h"

using namespace logbook;
using testing_support::Headless;

TEST(RecordStore, MaxRecordsFollowsFreePages) {
  struct Case {
    int32_t pages, maxRecords;
  } cases[] = {{-1, 0},    {0, 0},     {6, 0},       {7, 1147},
               {30, 4915}, {31, 5000}, {2048, 5000}, {32767, 5000}};
  // The results fit one record per 100 bytes of 16384-byte pages, rounded and capped at 5000: 7
  // pages give 1146.88, so 1147, and 31 would give 5079. Below 7 pages there is no store at all.
  for (const Case& c : cases) EXPECT_EQ(MaxRecordsForFreePages(c.pages), c.maxRecords) << c.pages;
}

TEST(RecordStore, StoreTakesPagesForMaxRecordsPlusOne) {
  struct Case {
    int pages, maxRecords, storePages;
  } cases[] = {{7, 1147, 5}, {31, 5000, 21}, {2048, 5000, 21}};
  for (const Case& c : cases) {
    Headless h(c.pages);
    h.initToolkit();
    CreateStore(h.program.log);
    EXPECT_EQ(h.program.log.maxRecords, c.maxRecords);
    ArraySlot* s = h.program.log.arrays.slotOf(h.program.log.storeHandle);
    ASSERT_NE(s, nullptr);
    // One element more than the maximum, at 248 to a page: 1148 need 5 pages, 5001 need 21.
    EXPECT_EQ(s->sizeInPages, c.storePages);
    EXPECT_EQ(s->elementsPerPage, 248);
  }
}

// The screen as start-up left it ("Beta" among it) is shown before the
// three bells ring.
TEST(RecordStore, TooLittleMemoryEndsWithTheMessage) {
  for (int pages : {0, 6}) {
    Headless h(pages);
    h.initToolkit();
    h.program.ui.top = 23;
    h.program.ui.left = 53;
    ui::PrintAt(h.program.tk, "Beta", h.program.ui);
    bool shownBeforeBells = false;
    // Runs each time the program pumps events, and so catches what is on the screen while no bell
    // has rung yet.
    h.host.onPump = [&](const platform::Machine&) {
      if (h.host.beeps() == 0 && h.text(23, 53, 56) == "Beta") shownBeforeBells = true;
    };
    try {
      CreateStore(h.program.log);
      // Reached only if no exit was thrown; the program ends by exception here, which lets the
      // test go on to look at the screen.
      FAIL() << "the program should have ended";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.message, kNoEmsMessage);
    }
    EXPECT_EQ(h.host.beeps(), 3);
    EXPECT_TRUE(shownBeforeBells);
    EXPECT_EQ(h.text(1, 1, 55), kNoEmsMessage);
    EXPECT_GE(h.host.monotonicMs(), 5000u);  // waited the 5 seconds: no key came
  }
}

TEST(RecordStore, StoreAndFetchAtTheLimits) {
  Headless h;
  h.initToolkit();
  LogBook& lb = h.program.log;
  CreateStore(lb);
  LogRecord r = BlankRecord(), back = BlankRecord();
  r.day = 3;
  SetField(r.station, "Test");
  EXPECT_EQ(StoreRecord(lb, lb.maxRecords, r), 0);
  EXPECT_EQ(FetchRecord(lb, lb.maxRecords, back), 0);
  EXPECT_EQ(std::memcmp(&r, &back, sizeof r), 0);

  LogRecord untouched = BlankRecord();
  EXPECT_EQ(StoreRecord(lb, lb.maxRecords + 1, r), -2);
  EXPECT_EQ(FetchRecord(lb, lb.maxRecords + 1, untouched), -2);
  EXPECT_EQ(untouched.day, 0);
  EXPECT_EQ(StoreRecord(lb, -1, r), -2);  // compared unsigned
}

TEST(ArrayManager, HandlesAndStatusCodes) {
  Headless h;
  h.initToolkit();
  ArrayManager& am = h.program.log.arrays;
  ui::UiBlock& b = h.ui();
  uint8_t fill[10] = {};
  b.auxA = 10;
  b.auxB = -1;
  b.auxLongA = 100;
  EXPECT_EQ(am.create(fill, b), 511);  // slot 1
  EXPECT_EQ(am.create(fill, b), 0x02FE);
  int32_t i = 0;
  uint8_t buf[10];
  // The high byte is the slot, the low byte must match that slot's own: 0x01FE has slot 1 with
  // slot 2's low byte, 0x0BF5 a slot past the ninth, 0x03FD a slot not yet in use.
  for (int16_t bad : {int16_t(0), int16_t(256), int16_t(0x01FE), int16_t(0x0BF5), int16_t(0x03FD)})
    EXPECT_EQ(am.get(bad, &i, buf), -1) << bad;
  EXPECT_EQ(am.release(0x02FE), 0);
  EXPECT_EQ(am.release(0x02FE), -1);
  for (int k = 2; k <= 9; ++k) EXPECT_GT(am.create(fill, b), 0);
  EXPECT_EQ(am.create(fill, b), -4);  // all nine slots in use

  Headless h2;
  h2.initToolkit();
  ArrayManager& am2 = h2.program.log.arrays;
  b.auxA = 32769;
  EXPECT_EQ(am2.create(fill, b), -2);
  b.auxA = 10;
  b.auxB = 0;
  EXPECT_EQ(am2.create(fill, b), -2);
  b.auxB = -1;
  b.auxA = 32767;
  // 32767 * 200000 is 6553400000, more than the 4294967295 that 32 bits hold. The size alone is
  // accepted, hence -1 and not -2.
  b.auxLongA = 200000;  // beyond 32 bits
  EXPECT_EQ(am2.create(fill, b), -1);
  b.auxA = 66;
  b.auxLongA = 248 * 3000;  // more pages than are free
  EXPECT_EQ(am2.create(fill, b), -1);
  EXPECT_TRUE(h2.tk().emsHandles.empty());
}

TEST(ArrayManager, ElementsNeverStraddleAPage) {
  Headless h;
  h.initToolkit();
  ArrayManager& am = h.program.log.arrays;
  ui::UiBlock& b = h.ui();
  uint8_t fill[66] = {};
  b.auxA = 66;
  b.auxB = -1;
  b.auxLongA = 600;
  int16_t handle = am.create(fill, b);
  ASSERT_GT(handle, 0);
  uint8_t e247[66], e248[66];
  std::memset(e247, 0x47, sizeof e247);
  std::memset(e248, 0x48, sizeof e248);
  // Elements count from 0, so 247 is the last on page 0, at bytes 16302 to 16367, and 248 opens
  // page 1.
  int32_t i247 = 247, i248 = 248;
  ASSERT_EQ(am.put(handle, &i247, e247), 0);
  ASSERT_EQ(am.put(handle, &i248, e248), 0);
  ArraySlot* s = am.slotOf(handle);
  ASSERT_TRUE(h.machine.ems.mapPage(s->memoryHandle, 0, 0) == 0);
  const uint8_t* page0 = h.machine.ems.frame(0);
  EXPECT_EQ(page0[16302], 0x47);
  EXPECT_EQ(page0[16302 + 65], 0x47);
  EXPECT_EQ(page0[16368], 0);  // the last 16 bytes of a page stay empty
  // Page 1 goes into the same frame, so what page 0 holds has to be checked before this.
  ASSERT_TRUE(h.machine.ems.mapPage(s->memoryHandle, 1, 0) == 0);
  EXPECT_EQ(h.machine.ems.frame(0)[0], 0x48);
}
