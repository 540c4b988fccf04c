/*
 * Plays scripted keys into the entry form and checks the record, the screen and the log file.
 * EditEntry works on the current record in place and returns 1 when F1 validates or 0 when Esc
 * aborts; EnterNewEntries repeats the form, storing validated entries while there is room, until
 * Esc. The queued keys must therefore end in F1 or Esc for an edit, and in Esc for a series of new
 * entries.
 */
#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "entry/entry_form.h"
#include "support/headless.h"

using namespace platform::scan;
using logbook::FieldText;
using testing_support::RecordAt;
using testing_support::RecordBytes;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::Started;

namespace {

struct EntryForm : ::testing::Test {
  Started s;
  // The live record, not a copy: what a test puts here before run() is what the form opens with,
  // and afterwards it holds the result.
  logbook::LogRecord& rec() { return s.lb().currentRecord; }
  int16_t run() { return entry::EditEntry(s.h.program); }
  void enter() { s.h.host.key(kEnter, 13); }
};

}  // namespace

TEST(NextField, KeysThatEndAField) {
  // Fields are 1 day, 2 time, 3 station and 4 frequencies. Enter goes on and wraps from 4 to 1,
  // while keys without a meaning of their own give the same field again.
  struct Case {
    int16_t scan, ch;
    int field, next;
  } cases[] = {{kF1, 0, 3, entry::kFormValidated},
               {kEnter, 13, 2, 3},
               {kEnter, 13, 4, 1},
               {kEsc, 27, 1, entry::kFormAborted},
               {kUp, 0, 3, 3},
               {kPgDn, 0, 2, 2},
               {kF2, 0, 4, 4}};
  for (const Case& c : cases) {
    ui::UiBlock b;
    b.keyScan = c.scan;
    b.keyChar = c.ch;
    EXPECT_EQ(entry::NextField(b, c.field), c.next) << c.scan << "/" << c.ch << " in " << c.field;
  }
}

TEST_F(EntryForm, NewEntryOpensOnSundayAndF1ValidatesAtOnce) {
  bool sundayHighlighted = false;
  // The chooser is taken down before EditEntry returns, so its highlight can only be seen while
  // the form is pumping.
  s.h.host.onPump = [&](const platform::Machine& m) {
    if (m.screen.at(5, 63).ch == 'S' && m.screen.at(5, 63).attr == 0x4F) sundayHighlighted = true;
  };
  const std::string under = s.h.text(10, 62, 76);
  s.h.host.key(kF1, 0);
  EXPECT_EQ(run(), 1);
  EXPECT_TRUE(sundayHighlighted);
  EXPECT_EQ(s.h.text(10, 62, 76), under);  // the chooser's place is restored
  EXPECT_EQ(RecordBytes(rec()), RecordBytes([] {
              logbook::LogRecord r = logbook::BlankRecord();
              r.day = 1;
              return r;
            }()));
  EXPECT_EQ(s.h.text(9, 27, 35), "Sunday   ");
  EXPECT_EQ(s.h.text(18, 17, 67), "           F1 = Validate   ESC = Abort             ");
}

TEST_F(EntryForm, EnterWalksTheFieldsAndWrapsToTheDay) {
  s.h.host.key(kDown, 0);
  s.h.host.key(kDown, 0);
  enter();                          // Tuesday
  s.h.host.text("9\r");             // time: no leading zero added
  s.h.host.text("K\x94ln - DW\r");  // station in code page 437 (o umlaut)
  s.h.host.text("6075 9545\r");     // frequencies, then back to the day
  // The chooser reopens on the stored Tuesday, 3, so one Down lights 4. F1 takes the lit day
  // without an Enter.
  s.h.host.key(kDown, 0);
  s.h.host.key(kF1, 0);  // Wednesday highlighted, validated
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(rec().day, 4);
  EXPECT_EQ(FieldText(rec().time), "9   ");
  EXPECT_EQ(FieldText(rec().station), "K\x94ln - DW                     ");
  EXPECT_EQ(FieldText(rec().frequencies), "6075 9545                     ");
  EXPECT_EQ(s.h.text(13, 38, 46), "K\x94ln - DW");
}

TEST_F(EntryForm, EscAbortsAfterStoringTheTypedText) {
  enter();
  s.h.host.text("12");
  s.h.host.key(kEsc, 27);
  // An abort does not undo the record: the day and the typed time stay in it, and only the 0 tells
  // the caller not to store them.
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(rec().day, 1);
  EXPECT_EQ(FieldText(rec().time), "12  ");

  s.h.host.key(kEsc, 27);  // ESC in the day chooser aborts too
  EXPECT_EQ(run(), 0);
}

TEST_F(EntryForm, UpEditsTheSameFieldAgainFromItsStart) {
  rec() = SampleEntry(3);  // time "1003", day 4
  enter();
  // Moves the cursor off the first position, so that 1003 turning into 2003 proves the field was
  // opened anew.
  s.h.host.key(kEnd, 0);
  s.h.host.key(kUp, 0);  // ends the field; it opens again on its first position
  s.h.host.text("2");
  s.h.host.key(kF1, 0);
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(FieldText(rec().time), "2003");
  EXPECT_EQ(rec().day, 4);
  EXPECT_EQ(FieldText(rec().station), FieldText(SampleEntry(3).station));  // untouched
}

TEST(EnterNewEntries, TwoIdenticalEntriesGetConsecutiveNumbers) {
  Started s(3);
  s.lb().currentRecord = logbook::BlankRecord();  // as the main menu leaves it
  s.h.host.key(kDown, 0);
  s.h.host.key(kF1, 0);  // Monday, blank fields
  s.h.host.key(kF1, 0);  // the next form opens with the same values
  s.h.host.key(kEsc, 27);
  app::EnterNewEntries(s.h.program);
  EXPECT_EQ(s.lb().recordCount, 5);
  const std::string file = s.logBytes();
  ASSERT_EQ(file.size(), 5u * 66);
  // The old 198 bytes are untouched; the new entries follow at 198 and 264, equal byte for byte,
  // as duplicates are not merged.
  EXPECT_EQ(file.substr(0, 198), SampleLog(3));
  EXPECT_EQ(RecordAt(file, 4).day, 2);
  EXPECT_EQ(file.substr(198, 66), file.substr(264, 66));
  EXPECT_EQ(s.h.text(4, 34, 39), "5     ");
}

TEST(EnterNewEntries, FullLogAcceptsTheFormAndStoresNothing) {
  Started s(1147, 7);  // 7 free pages: 1147 records at most
  ASSERT_EQ(s.lb().maxRecords, 1147);
  const std::string before = s.logBytes();
  s.lb().currentRecord = logbook::BlankRecord();
  s.h.host.key(kF1, 0);
  s.h.host.key(kEsc, 27);
  // F1 is accepted although the log is full, so the form comes back and needs the Esc to end the
  // series.
  app::EnterNewEntries(s.h.program);
  EXPECT_EQ(s.lb().recordCount, 1147);
  EXPECT_EQ(s.logBytes(), before);
  EXPECT_EQ(s.h.text(9, 27, 35), "Sunday   ");  // the form showed again with the values
}
