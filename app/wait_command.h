// orlx --wait: waits, asleep, for the next start of what the query's
// filters take in the log or, with --sked, in the schedule, then prints
// its line (or the lines that start in that minute) and ends; with --tune
// the receiver is tuned at the start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "platform/charset.h"
#include "platform/disk.h"
#include "platform/rig.h"

namespace app {

// How far ahead a wait looks for a start.
constexpr int kWaitDays = 7;

// The clock a wait reads and sleeps on, in seconds of UTC since 1970: the
// system's (platform::SystemUtcSeconds, SleepUntilUtc), or a test's.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual int64_t now() = 0;
  // Returns at the instant or later, or earlier (the caller reads now()
  // again and sleeps on).
  virtual void sleepUntil(int64_t utcSeconds) = 0;
};

// Whether a wait that was to end at endUtc and woke at nowUtc came too late
// to be taken as on time: the whole minutes it is late, when that is more
// than one minute (61 seconds or more); nothing when it is on time. Pure.
std::optional<int64_t> MinutesLate(int64_t endUtc, int64_t nowUtc);

// What a wait needs besides the command line.
struct WaitContext {
  platform::Disk& disk;
  WaitClock& clock;
  platform::Charset cs;
  std::string skedFromEnvironment;  // ORLX_SKED: the --sked without FILE
  std::string logPath;
  bool bell = false;  // standard output is a terminal: ring it when the wait ends
  // --tune: tunes the receiver to hz and gives the outcome once it has come.
  std::function<platform::RigResult(int64_t hz)> tune;
};

// The wait of c (c.wait.on, kQuery or kSked): reads the log or the
// schedule (and the log, for the marks) once, at its start, without a
// lock, and takes its first start at the current UTC minute or later,
// within kWaitDays days, whose --before MIN minutes ahead of it are not
// yet past (at the current minute or later): a log entry's start time on
// a day of its day code (and of --day DAY), a schedule's start on a day
// of its days in its season (as --next takes them; --day DAY too).
// Nothing starts within the days: "orlx: nothing ... within the next 7
// days" on err at once, exit 1. Else it sleeps to MIN minutes before the
// start; woken more than a minute past that (the clock set forward, the
// machine asleep) it says "orlx: missed the start at 1400 by 12 minutes"
// and ends with 1; else it prints every line that starts in that minute,
// as the log's query (F3's lines) or --next prints them, then the bell
// when ctx.bell, and with c.wait.tune sleeps on to the start (missed as
// before, exit 1), tunes the first line's first frequency (the log's) or
// its kHz (the schedule's) and says the outcome on err. Returns 0, 1 as
// said, 2 for what the queries call a mistake (no log, a schedule that
// cannot be read, the output not written), 3 when the tuning failed.
int RunWait(const CommandLine& c, WaitContext& ctx, std::FILE* out, std::FILE* err);

}  // namespace app
