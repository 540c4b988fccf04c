#include "ops/track_mode.h"

#include "log/array_key.h"
#include "log/record_store.h"
#include "ops/log_query.h"
#include "ops/search.h"
#include "screen/utc_clock.h"
#include "ui/screen_output.h"

namespace ops {

namespace {

constexpr uint8_t kTrackColours = 14;  // yellow on black
constexpr int kTrackRows = 50;
// Slots are ten minutes of the local clock: the zones are whole hours.
constexpr int kSlotMs = 10 * 60 * 1000;

// The wait sleeps until a key comes or the local clock reaches the next
// slot; the host also wakes it when the system clock is set.
int MsUntilNextSlot(platform::Machine& m) {
  return kSlotMs - m.msPastLocalHour() % kSlotMs;
}

}  // namespace

bool DayMatches(int16_t entryDay, int16_t c) {
  if (entryDay == c) return true;
  switch (entryDay) {
    case logbook::kDaily:
      return true;
    case logbook::kWeekends:
      return c == logbook::kSunday || c == logbook::kSaturday;
    case logbook::kWeekdays:
      return c >= 2 && c <= 6;
    default:
      return false;
  }
}

void ListSlot(screen::Program& p, const std::string& slot) {
  logbook::LogBook& lb = p.log;
  p.clock.utcDayCode = UtcWeekday(p.clock.utcDayCode);
  const int16_t c = p.clock.utcDayCode;

  // The slot rule, shared with the queries: the time's first 3 characters.
  const SearchKey k = SlotSearchKey(slot);
  ui::UiBlock& b = p.ui;
  b.arrayHandle = lb.storeHandle;
  b.auxB = k.position;
  b.length = k.length;
  b.auxC = k.kind;
  b.caseSensitive = 0;
  b.auxLongB = lb.recordCount;
  int32_t from = 1;
  for (;;) {
    b.auxLongA = from;
    const int32_t r = logbook::FindNextMatch(lb, k.key);
    if (r == logbook::kNoMatch) break;
    if (r >= 1) {
      logbook::FetchRecord(lb, r, lb.currentRecord);
      if (DayMatches(lb.currentRecord.day, c))
        p.machine.ttyWrite(logbook::EntryLine(lb.currentRecord, lb.dayNames) + "\r\n");
      from = r + 1;
    } else if (++from > lb.recordCount) {
      break;  // a store failure: step past it
    }
  }
}

void TrackMode(screen::Program& p) {
  platform::Machine& m = p.machine;
  ui::UiBlock& b = p.ui;
  const int32_t saved = ui::SaveWholeScreen(p.tk, b);
  const uint8_t plainAttr = m.screen.plainAttr;

  m.screen.plainAttr = kTrackColours;
  m.screen.setRowMode(kTrackRows);
  m.screen.clear(kTrackColours);
  // Output goes on at the start of the bottom line.
  m.screen.setCursor(kTrackRows - 2, 0);
  m.ttyWrite("\r\n");

  for (bool done = false; !done;) {
    const std::string slot = screen::UtcSlotTime(p);
    ListSlot(p, slot);
    while (!done) {
      // The time left is read before the slot, so that a slot change
      // between the two readings ends the wait instead of being slept through.
      const int msLeft = MsUntilNextSlot(m);
      if (screen::UtcSlotTime(p) != slot) break;
      if (m.peekKey(nullptr, msLeft)) done = m.keyboard.pop().ch == 27;  // other keys are dropped
    }
  }

  m.screen.clear(kTrackColours);
  m.screen.setRowMode(25);
  m.screen.plainAttr = plainAttr;
  ui::RestoreWholeScreen(p.tk, b, saved);
}

}  // namespace ops
