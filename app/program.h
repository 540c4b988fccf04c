// The program-wide state, owned by main and handed to every operation.
#pragma once

#include <cstdint>
#include <string>

#include "log/log_book.h"
#include "platform/machine.h"
#include "ui/ui_block.h"

namespace app {

// The time zone of the run and the day codes of the UTC clock.
struct ClockState {
  std::string timeZoneName;
  int16_t startDayCode = 0;
  int16_t utcDayCode = 0;
};

struct Program;
// Connects the log's status-line and message hooks to the main screen.
void ConnectMainScreen(Program& p);

struct Program {
  explicit Program(platform::Machine& m) : machine(m), tk(m), log(tk, ui) {
    ConnectMainScreen(*this);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Machine& machine;
  ui::Toolkit tk;
  ui::UiBlock ui;
  logbook::LogBook log;
  ClockState clock;
};

}  // namespace app
