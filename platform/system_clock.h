// The system's clocks as the program reads them: the PC clock made from
// the system's UTC, the monotonic clock that times waits, and a watch on
// the system clock being set, so that a wait for input ends when the time
// jumps.
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace platform {

// The PC clock at a moment of the system clock: the UTC date and time of
// unixSeconds (seconds since 1970-01-01 00:00 UTC) less hoursBehindUtc
// hours, with the given millisecond. Uses no time zone of the system, so
// the result is the same whatever TZ says. Pure.
LocalDateTime PcClockAt(int64_t unixSeconds, int millisecond, int hoursBehindUtc);

// The PC clock now, from the system's UTC (PcClockAt), hoursBehindUtc
// hours behind it.
LocalDateTime SystemPcClock(int hoursBehindUtc);

// Milliseconds of the system's monotonic clock (from an arbitrary start).
uint64_t SystemMonotonicMs();

// A timer on the system clock, armed for the far future, that the kernel
// cancels whenever the clock is set: its descriptor turns readable then.
// Without one (an old kernel) fd() is -1 and waits end on time only.
class ClockSetWatch {
 public:
  ClockSetWatch() = default;
  ~ClockSetWatch() { stop(); }
  ClockSetWatch(const ClockSetWatch&) = delete;
  ClockSetWatch& operator=(const ClockSetWatch&) = delete;

  // Starts watching (again, once a notice is taken); does nothing where
  // the system has no such timer.
  void start();
  void stop();
  // Readable after the clock was set; -1 while not watching.
  int fd() const { return fd_; }
  // Takes the notice of a setting and watches for the next one.
  void takeNotice();

 private:
  int fd_ = -1;
};

}  // namespace platform
