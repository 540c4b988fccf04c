// What stands behind the PC: a real terminal or the headless console of the
// tests. The host shows the text screen, delivers keys and mouse reports and
// tells the time of the PC clock.
#pragma once

#include <cstdint>

namespace platform {

class Machine;

struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  // Shows the text screen as it is now, then moves whatever input has
  // arrived into the machine's keyboard buffer and mouse driver. When no
  // input is there, waits at most timeoutMs for some; a signal, and a
  // change of the system clock, end the wait early.
  virtual void pump(Machine& m, int timeoutMs) = 0;
  // How much of the waiting input one pump takes.
  enum class Take { kAll, kOneEvent, kNone };
  // As pump, but takes at most one key or mouse report (kOneEvent) or no
  // input at all (kNone): whatever is typed beyond it stays unread in the
  // terminal, for whoever reads it next (the shell, once the program has
  // ended). A host that cannot leave input unread takes it all.
  virtual void pumpSparing(Machine& m, int timeoutMs, Take take) {
    (void)take;
    pump(m, timeoutMs);
  }
  // The PC clock: the local date and time it shows now.
  virtual LocalDateTime localNow() = 0;
  // The PC clock is set to local time, `hours` whole hours behind UTC (may
  // be negative). A host that reads the system clock derives the PC clock
  // from the system's UTC with it, whatever zone the system is set to; a
  // host with a clock of its own keeps that clock. Changes nothing else.
  virtual void setClockBehindUtc(int hours) = 0;
  virtual uint64_t monotonicMs() = 0;
  virtual void beep() = 0;
  // While set, the break signal (SIGINT, the Ctrl+Break of this machine) is
  // ignored instead of ending the program.
  virtual void setBreakIgnored(bool ignored) = 0;
  // Whether the terminal reports a mouse.
  virtual bool mouseAvailable() = 0;
  // Ends a wait of pump at once; safe to call from any thread (a worker
  // whose result the program should pick up). A host whose waits never
  // sleep ignores it.
  virtual void wake() {}
  // Whether the screen is shown without colours: the machine then has a
  // monochrome display.
  virtual bool monochrome() { return false; }
};

}  // namespace platform
