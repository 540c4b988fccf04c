/*
 * Turns system time into calendar fields by pure arithmetic, and watches for clock changes through
 * one timer descriptor. start() creates or re-arms it, takeNotice() drains it and calls start()
 * again, and stop() closes it.
 */
#include "platform/system_clock.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

namespace platform {

LocalDateTime PcClockAt(int64_t unixSeconds, int millisecond, int hoursBehindUtc) {
  // Negative results work too: 3600 with 5 hours behind gives -14400, 1969-12-31 20:00.
  const time_t t = time_t(unixSeconds - int64_t(hoursBehindUtc) * 3600);
  tm u{};
  gmtime_r(&t, &u);
  return LocalDateTime{u.tm_year + 1900, u.tm_mon + 1,           u.tm_mday,  u.tm_hour,
                       u.tm_min,         std::min(u.tm_sec, 59), millisecond};
}

LocalDateTime SystemPcClock(int hoursBehindUtc) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return PcClockAt(int64_t(ts.tv_sec), int(ts.tv_nsec / 1'000'000), hoursBehindUtc);
}

uint64_t SystemMonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1'000'000;
}

void ClockSetWatch::start() {
  if (fd_ < 0) fd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) return;
  itimerspec far{};
  far.it_value.tv_sec = time(nullptr) + 10L * 366 * 24 * 3600;
  // The kernel honours cancel-on-set only for an absolute time on a realtime clock.
  if (timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) stop();
}

void ClockSetWatch::stop() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

void ClockSetWatch::takeNotice() {
  uint64_t expiries;
  // After a clock change this read fails with ECANCELED, so expiries stays unset and unused.
  ssize_t ignored = read(fd_, &expiries, sizeof expiries);
  (void)ignored;
  start();
}

}  // namespace platform
