// A shell command's wait for an instant of the system's UTC clock: asleep
// in the kernel until then, with SIGINT and SIGTERM ending the process at
// once.
#pragma once

#include <csignal>
#include <cstdint>

namespace platform {

// Seconds of the system's UTC clock now, since 1970-01-01 00:00 UTC: the
// same whatever the machine's zone.
int64_t SystemUtcSeconds();

// Sleeps in the kernel until the system's UTC clock reads unixSeconds, on
// that absolute instant (clock_nanosleep, TIMER_ABSTIME), with no wake-up
// before it: a clock set past the instant, or a machine that resumes past
// it, ends the sleep at once; a clock set back keeps it asleep until the
// clock comes to the instant again. May also return early after a signal
// that does not end the process, so the caller reads the clock again.
void SleepUntilUtc(int64_t unixSeconds);

// Gives back to the system what a process about to sleep long after a
// burst of work holds and no longer needs: the heap's freed memory (the
// C library keeps it for later use otherwise), and the pages of the
// program's own code and constants read so far (unchanged copies of its
// file, which come back from the file as they are run again). The
// program's data is left as it is.
void ReturnFreedMemory();

// Whether standard output is a terminal.
bool OutputIsTerminal();

// While it lives, SIGINT and SIGTERM end the process at once with the exit
// status 128 + the signal (130, 143), writing nothing and flushing no
// stream; a signal ignored at the start (nohup) stays ignored. The old
// actions come back at its end.
class EndOnInterrupt {
 public:
  EndOnInterrupt();
  ~EndOnInterrupt();
  EndOnInterrupt(const EndOnInterrupt&) = delete;
  EndOnInterrupt& operator=(const EndOnInterrupt&) = delete;

 private:
  struct sigaction oldInt_ {
  }, oldTerm_{};
};

}  // namespace platform
