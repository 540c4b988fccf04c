#include "app/wait_command.h"

#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/query_command.h"
#include "app/sked_command.h"
#include "app/tuned_frequency.h"
#include "log/log_file.h"
#include "log/log_record.h"
#include "log/log_shape.h"
#include "ops/frequencies.h"
#include "ops/log_query.h"
#include "ops/schedule_query.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/output_blocks.h"

namespace app {

namespace {

using std::chrono::sys_days;

constexpr int kDayMinutes = 24 * 60;

// A UTC minute of the clock.
struct UtcMinute {
  sys_days date;
  int minute = 0;  // 0 .. 1439
};

UtcMinute MinuteOf(int64_t utcSeconds) {
  const std::chrono::sys_seconds t{std::chrono::seconds(utcSeconds)};
  const sys_days date = std::chrono::floor<std::chrono::days>(t);
  return {date, int((t - date).count() / 60)};
}

int64_t SecondsOf(sys_days date, int minute) {
  return std::chrono::sys_seconds(date).time_since_epoch().count() + int64_t(minute) * 60;
}

// The minute `minutes` on from `m`.
UtcMinute MinutesOn(UtcMinute m, int minutes) {
  return MinuteOf(SecondsOf(m.date, m.minute + minutes));
}

// What the wait found to wait for: the start, its lines ready to print,
// and the frequency to tune (0: none usable).
struct Plan {
  std::optional<int64_t> start;  // UTC seconds, a whole minute
  platform::OutputBlocks lines;
  double khz = 0;
};

// The log's bytes, as the queries read them: 2 with the reason on err
// when there is no log, it cannot be read or is not a log; else -1.
int ReadLog(platform::Disk& disk, const std::string& logPath, std::string* bytes, std::FILE* err) {
  std::string notAFile;
  platform::PendingRewrite pending;
  const platform::DosError e = platform::ReadSettledFile(disk, logPath, bytes, &notAFile, &pending);
  if (e == platform::DosError::kFileNotFound) {
    const size_t slash = logPath.rfind('/');
    std::fprintf(err, "orlx: no %s in this folder\n",
                 logPath.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    return 2;
  }
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", logPath.c_str(), platform::DosErrorText(e));
    if (!notAFile.empty()) std::fprintf(err, "orlx: %s is %s\n", logPath.c_str(), notAFile.c_str());
    return 2;
  }
  if (pending.kind != platform::PendingRewrite::Kind::kNone) {
    std::fprintf(err, "%s\n", platform::PendingRewriteText(logPath, pending).c_str());
    return 2;
  }
  logbook::LogShape shape;
  shape.add(*bytes);
  if (shape.notALog()) {
    std::fprintf(err, "orlx: %s\n", logbook::NotALogLine(logPath, shape).c_str());
    return 2;
  }
  return -1;
}

// The next start of the log's entries that the filters take, from `from`.
int PlanFromLog(const CommandLine& c, const WaitContext& ctx, UtcMinute from, Plan* plan,
                std::FILE* err) {
  std::string bytes;
  if (int code = ReadLog(ctx.disk, ctx.logPath, &bytes, err); code >= 0) return code;
  ops::LogFilter filter;
  if (c.query.station) filter.station = ops::FoldedText(ctx.cs.cp437Of(*c.query.station, true));
  filter.khz = c.query.khz;
  const std::string records = logbook::WholeRecordBytes(bytes);
  bytes = std::string();
  std::vector<logbook::LogRecord> first;
  int soonest = kWaitDays * kDayMinutes;  // past the last minute of the days
  for (size_t at = 0; at + logbook::kRecordSize <= records.size(); at += logbook::kRecordSize) {
    logbook::LogRecord r;
    std::memcpy(&r, records.data() + at, sizeof r);
    if (!ops::Matches(r, filter)) continue;
    const std::optional<int> ahead = ops::MinutesToEntryStart(
        r, from.date, from.minute, kWaitDays * kDayMinutes, screen::Weekday(c.query.day));
    if (!ahead || *ahead > soonest) continue;
    if (*ahead < soonest) first.clear();
    soonest = *ahead;
    first.push_back(r);
  }
  if (first.empty()) return -1;
  plan->start = SecondsOf(from.date, from.minute + soonest);
  PutEntryLines(first, ctx.cs, plan->lines);
  const std::vector<ops::Frequency> listed = ops::FrequenciesOf(
      std::string_view(first.front().frequencies, sizeof first.front().frequencies));
  if (!listed.empty()) plan->khz = listed.front().khz;
  return -1;
}

// The next start of the schedule's lines that the filters take, from `from`.
int PlanFromSchedule(const CommandLine& c, const WaitContext& ctx, UtcMinute from, Plan* plan,
                     std::FILE* err) {
  SkedInputs in;
  if (int code = ReadSkedInputs(c, ctx.disk, ctx.skedFromEnvironment, ctx.logPath, &in, err);
      code >= 0)
    return code;
  ops::SkedFilter f = SkedWordsFilter(c, ctx.cs);
  f.when = ops::SkedFilter::kStarting;
  f.at = {from.date, from.minute};
  f.window = 1;
  {
    // The file's own faults, said once, at the start.
    const ops::SkedAnswer now = ops::QuerySchedule(in.schedule.text, f, in.log);
    if (!now.notASchedule.empty()) return PrintSkedAnswer(c, now, in.name, ctx.cs, nullptr, err);
    ReportSkedMalformed(c, now, in.name, ctx.cs, err);
  }
  // --day DAY (1 Sunday .. 7 Saturday) as the schedule counts days.
  const int weekday = c.query.day != 0 ? (c.query.day + 5) % 7 : -1;
  const std::optional<ops::SkedInstant> start =
      ops::NextSkedStart(in.schedule.text, f, kWaitDays, weekday);
  if (!start) return -1;
  f.at = *start;
  ops::SkedAnswer answer = ops::QuerySchedule(in.schedule.text, f, in.log);
  if (answer.rows.empty()) return -1;
  plan->start = SecondsOf(start->date, start->minute);
  PutSkedLines(c, answer, ctx.cs, plan->lines);
  ops::ParseKhz(answer.rows.front().columns[ops::kColumnKhz], &plan->khz);
  return -1;
}

// "hhmm" of a UTC instant.
std::string HhmmOf(int64_t utcSeconds) {
  const UtcMinute m = MinuteOf(utcSeconds);
  char text[16];
  std::snprintf(text, sizeof text, "%02d%02d", m.minute / 60 % 100, m.minute % 60);
  return text;
}

// Sleeps until `end`; true when woken on time, false (said on err) when
// the clock came more than a minute past it: what missed is the start at
// `start`, or the MIN minutes before it.
bool SleepTo(WaitClock& clock, int64_t end, int64_t start, std::FILE* err) {
  int64_t now = clock.now();
  while (now < end) {
    clock.sleepUntil(end);
    now = clock.now();
  }
  const std::optional<int64_t> late = MinutesLate(end, now);
  if (!late) return true;
  const std::string at = HhmmOf(start);
  if (end == start || now >= start)
    std::fprintf(err, "orlx: missed the start at %s by %lld minutes\n", at.c_str(),
                 (long long)((now - start) / 60));
  else
    std::fprintf(err, "orlx: missed the time %lld minutes before the start at %s by %lld minutes\n",
                 (long long)((start - end) / 60), at.c_str(), (long long)*late);
  return false;
}

}  // namespace

std::optional<int64_t> MinutesLate(int64_t endUtc, int64_t nowUtc) {
  if (nowUtc - endUtc <= 60) return std::nullopt;
  return (nowUtc - endUtc) / 60;
}

int RunWait(const CommandLine& c, WaitContext& ctx, std::FILE* out, std::FILE* err) {
  const int64_t began = ctx.clock.now();
  // A start whose MIN minutes before it are already past is not waited for.
  const UtcMinute from = MinutesOn(MinuteOf(began), c.wait.before);
  Plan plan;
  const bool sked = c.action == CommandLine::kSked;
  if (int code =
          sked ? PlanFromSchedule(c, ctx, from, &plan, err) : PlanFromLog(c, ctx, from, &plan, err);
      code >= 0)
    return code;
  if (!plan.start) {
    std::fprintf(err, "orlx: nothing %s starts within the next %d days\n",
                 sked ? "of the schedule" : "of the log", kWaitDays);
    return 1;
  }
  const int64_t start = *plan.start;
  if (!SleepTo(ctx.clock, start - int64_t(c.wait.before) * 60, start, err)) return 1;
  plan.lines.write(out);
  if (ctx.bell) std::fputc('\a', out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orlx: cannot write to standard output\n");
    return 2;
  }
  if (!c.wait.tune) return 0;
  if (!SleepTo(ctx.clock, start, start, err)) return 1;
  const std::optional<int64_t> hz = platform::UsableHz(plan.khz * 1000);
  if (!hz) {
    std::fprintf(err, "orlx: not tuned: the line has no usable frequency\n");
    return 3;
  }
  return SayTuning(ctx.tune(*hz), err) ? 0 : 3;
}

}  // namespace app
