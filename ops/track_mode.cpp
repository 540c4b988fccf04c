#include "ops/track_mode.h"

#include "log/array_key.h"
#include "log/record_store.h"
#include "ops/log_query.h"
#include "ops/search.h"
#include "ops/tuning.h"
#include "platform/keyboard.h"
#include "screen/main_screen.h"
#include "screen/rig_status.h"
#include "screen/utc_clock.h"
#include "ui/screen_output.h"

namespace ops {

namespace {

constexpr uint8_t kTrackColours = screen::colour::kYellowOnBlack;
constexpr int kTrackRows = 50;
// Slots are ten minutes of the local clock: the zones are whole hours.
constexpr int kSlotMs = 10 * 60 * 1000;

// The wait sleeps until a key comes or the local clock reaches the next
// slot; the host also wakes it when the system clock is set.
int MsUntilNextSlot(platform::Machine& m) {
  return kSlotMs - m.msPastLocalHour() % kSlotMs;
}

// The T of Track Mode: the slot's lines in turn, the line being tuned
// marked in the highlight colour and the report on the bottom row. A T
// after a failure tries the same line and frequency again.
class SlotTuner {
 public:
  SlotTuner(screen::Program& p, const std::vector<std::string>& fields)
      : p_(p), lines_(fields.size()), order_(TrackOrder(fields)), reports_(p, kTrackRows - 1) {}
  ~SlotTuner() { putBackMark(); }

  // The next frequency of the slot; the error bell when it lists none.
  void tuneNext() {
    putBackMark();
    if (!step_ || !reports_.lastFailed()) step_ = NextTrackStep(step_, order_.size());
    if (!step_) {
      p_.machine.beep();
      return;
    }
    mark(order_[*step_].line);
    reports_.tune(order_[*step_].frequency.khz);
  }

 private:
  // The last line written is on the row above the bottom one; lines that
  // scrolled off the top are tuned without a mark.
  void mark(size_t line) {
    const int row = kTrackRows - 2 - int(lines_ - 1 - line);
    if (row < 0) return;
    platform::TextScreen& s = p_.machine.screen;
    markedRow_ = row;
    marked_.clear();
    const uint8_t attr = uint8_t(p_.ui.highlightColor & 0x7F);  // no blinking
    for (int c = 0; c < s.cols(); ++c) {
      platform::Cell cell = s.at(row, c);
      marked_.push_back(cell);
      cell.attr = attr;
      s.set(row, c, cell);
    }
  }
  void putBackMark() {
    platform::TextScreen& s = p_.machine.screen;
    for (size_t c = 0; c < marked_.size(); ++c) s.set(markedRow_, int(c), marked_[c]);
    marked_.clear();
  }

  screen::Program& p_;
  size_t lines_;
  std::vector<TrackStep> order_;
  screen::TuneReports reports_;  // the bottom row: put back at the next input after the outcome
  std::optional<size_t> step_;
  int markedRow_ = -1;
  std::vector<platform::Cell> marked_;
};

}  // namespace

bool DayMatches(int16_t entryDay, screen::Weekday day) {
  const int16_t c = day;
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

std::vector<std::string> ListSlot(screen::Program& p, const std::string& slot) {
  std::vector<std::string> fields;
  logbook::LogBook& lb = p.log;
  const screen::Weekday day = p.clock.utcDay;

  // The slot rule, shared with the queries: the time's first 3 characters.
  ForEachMatch(p, SlotSearchKey(slot), [&](int32_t, const logbook::LogRecord& r) {
    if (DayMatches(r.day, day)) {
      p.machine.ttyWrite(logbook::EntryLine(r, lb.dayNames) + "\r\n");
      fields.emplace_back(r.frequencies, sizeof r.frequencies);
    }
    return true;
  });
  return fields;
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
    SlotTuner tuner(p, ListSlot(p, slot));
    while (!done) {
      // The time left is read before the slot, so that a slot change
      // between the two readings ends the wait instead of being slept through.
      const int msLeft = MsUntilNextSlot(m);
      if (screen::UtcSlotTime(p) != slot) break;
      if (!m.peekKey(nullptr, msLeft)) continue;  // time, or the rig's answer
      const platform::KeyEvent k = m.keyboard.pop();
      if (k.ch == platform::kEscChar)
        done = true;
      else if (screen::IsTuneKey(p, k.ch))
        tuner.tuneNext();
      // other keys are dropped
    }
  }

  m.screen.clear(kTrackColours);
  m.screen.setRowMode(25);
  m.screen.plainAttr = plainAttr;
  ui::RestoreWholeScreen(p.tk, b, saved);
}

}  // namespace ops
