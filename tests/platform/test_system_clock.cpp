#include <gtest/gtest.h>
#include <poll.h>
#include <sys/timerfd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>

#include "platform/system_clock.h"
#include "screen/utc_clock.h"

using platform::LocalDateTime;
using platform::PcClockAt;

namespace {

// Sets TZ for the scope of a test and puts the old one back.
class ZoneOfSystem {
 public:
  ZoneOfSystem() {
    if (const char* tz = std::getenv("TZ")) old_ = tz;
  }
  ~ZoneOfSystem() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  void set(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

}  // namespace

// One instant of the system clock gives one PC clock, whatever zone the
// system is set to: only the hours behind UTC that the program named count.
TEST(PcClock, IsTheSystemsUtcLessTheNamedHoursUnderAnyTz) {
  struct Case {
    int64_t unixSeconds;
    int behind;
    LocalDateTime want;
  } cases[] = {
      {1797386880, 5, {2026, 12, 15, 21, 8, 0, 125}},  // 2026-12-16 02:08:00 UTC, a Wednesday
      {1797386880, 8, {2026, 12, 15, 18, 8, 0, 125}},
      {1797386880, 0, {2026, 12, 16, 2, 8, 0, 125}},
      {1797386880, -1, {2026, 12, 16, 3, 8, 0, 125}},
      {1709262000, 4, {2024, 2, 29, 23, 0, 0, 125}},     // back onto a leap day
      {1798779599, 5, {2026, 12, 31, 23, 59, 59, 125}},  // back into the old year
  };
  ZoneOfSystem zone;
  for (const char* tz : {"UTC", "Europe/Berlin", "America/Los_Angeles", "Asia/Kathmandu"}) {
    zone.set(tz);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(tz) + " " + std::to_string(c.unixSeconds) + " less " +
                   std::to_string(c.behind) + " h");
      const LocalDateTime t = PcClockAt(c.unixSeconds, 125, c.behind);
      EXPECT_EQ(t.year, c.want.year);
      EXPECT_EQ(t.month, c.want.month);
      EXPECT_EQ(t.day, c.want.day);
      EXPECT_EQ(t.hour, c.want.hour);
      EXPECT_EQ(t.minute, c.want.minute);
      EXPECT_EQ(t.second, c.want.second);
      EXPECT_EQ(t.millisecond, c.want.millisecond);
    }
  }
}

// The whole road from the system clock to Track Mode's slot: every zone
// name, on a system set to any zone, gives the true UTC slot and UTC day.
TEST(PcClock, EveryZoneNameGivesTheTrueUtcSlotAndDay) {
  ZoneOfSystem zone;
  for (const char* tz : {"UTC", "Europe/Berlin", "America/Los_Angeles"}) {
    zone.set(tz);
    for (const char* name : {"EST", "DST", "CST", "MST", "PST", "GMT", ""}) {
      // 2026-12-16 02:08 UTC and 2026-12-19 23:59 UTC (a Saturday).
      for (const auto& [unixSeconds, slot, day] :
           {std::tuple<int64_t, const char*, int16_t>{1797386880, "0200", 4},
            {1797724740, "2350", 7}}) {
        const LocalDateTime t = PcClockAt(unixSeconds, 0, screen::ZoneOffsetHours(name));
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", t.month, t.day, t.year);
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
        const screen::UtcReading r = screen::UtcSlotAt(date, time, screen::ZoneOffsetHours(name));
        EXPECT_EQ(r.slot, slot) << tz << " zone \"" << name << "\"";
        EXPECT_EQ(r.weekday, day) << tz << " zone \"" << name << "\"";
      }
    }
  }
}

// The watch's timer runs out when the clock is set past its far point (here
// the test sets it to have run out long ago, as no test may set the
// machine's clock). The notice taken, the watch is quiet and armed for the
// far future again, so that it keeps a timer to watch for the next setting.
TEST(ClockSetWatch, TakingANoticeArmsTheWatchAgain) {
  platform::ClockSetWatch watch;
  watch.start();
  if (watch.fd() < 0) GTEST_SKIP() << "no timer on the system clock here";
  for (int notice = 1; notice <= 2; ++notice) {
    SCOPED_TRACE("notice " + std::to_string(notice));
    itimerspec longAgo{};
    longAgo.it_value.tv_sec = 1;
    ASSERT_EQ(
        timerfd_settime(watch.fd(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &longAgo, nullptr),
        0);
    pollfd p{watch.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10'000), 1);  // the kernel's wake, not a wall-clock guess
    watch.takeNotice();
    ASSERT_GE(watch.fd(), 0);
    p.revents = 0;
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the notice stays readable";
    itimerspec left{};
    ASSERT_EQ(timerfd_gettime(watch.fd(), &left), 0);
    EXPECT_GT(left.it_value.tv_sec, 365L * 24 * 3600) << "the watch is not armed again";
  }
}
