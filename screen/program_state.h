// The program-wide state, owned by main and handed by reference to every
// operation: the machine, the toolkit with its parameter block, the log and
// the clock of the run. It sits below the operations and the entry form so
// that all of them see the same one.
#pragma once

#include <cstdint>
#include <string>

#include "log/log_book.h"
#include "platform/machine.h"
#include "platform/rig.h"
#include "ui/ui_block.h"

namespace screen {

// A day of the week as the clock gives it: 1 Sunday .. 7 Saturday (the
// log's day codes for the same days), 0 when the date could not be read.
// Made from a number only explicitly, so that a log day code (where 8 is
// Weekdays) is never taken for one unawares; it reads as its number.
class Weekday {
 public:
  constexpr Weekday() = default;
  constexpr explicit Weekday(int16_t n) : n_(n) {}
  constexpr operator int16_t() const { return n_; }

 private:
  int16_t n_ = 0;
};

// The time zone of the run and the UTC day of the clock's last reading.
struct ClockState {
  std::string timeZoneName;
  Weekday utcDay;
};

// The receiver under control, when the command line names one, and where
// the last T of a list left off: the entry it tuned and which of its
// frequencies.
struct RigControl {
  platform::RigPort* port = nullptr;  // null: no rig, and T is an ordinary key
  int32_t entry = 0;                  // the record last tuned from a list; 0 none
  size_t index = 0;                   // which of its frequencies
};

struct Program {
  explicit Program(platform::Machine& m) : machine(m), tk(m), log(tk, ui) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Machine& machine;
  ui::Toolkit tk;
  ui::UiBlock ui;
  logbook::LogBook log;
  ClockState clock;
  RigControl rig;
};

}  // namespace screen
