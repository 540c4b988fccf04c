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

// The time zone of the run and the day codes of the UTC clock.
struct ClockState {
  std::string timeZoneName;
  int16_t startDayCode = 0;
  int16_t utcDayCode = 0;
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
