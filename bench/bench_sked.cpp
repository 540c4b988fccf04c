// Speed of orlx --sked on the whole shared schedule, beside its floor: one
// parse of the file by the import's parser (the file read as the import
// reads it, every line through ParseScheduleLine). The query of every line
// (reading the schedule, the lines built, sorted and written out to
// /dev/null) without a log and with a log the import made of the whole
// schedule (a mark looked up for every line), as CSV, and --now. Each
// query's counter vs_floor is the ratio of its median to the floor's,
// timed after each of its rounds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/sked_command.h"
#include "ops/schedule_import.h"
#include "ops/site_list.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "platform/text_parts.h"
#include "round_timing.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

using bench_support::Clock;
using bench_support::SchedulePath;
using bench_support::SecondsSince;

// The floor: the schedule read as the import reads it and every line
// parsed by the import's parser; the number of lines it took.
int ParseScheduleFile(platform::Disk& disk) {
  const ops::ScheduleText schedule = ops::ReadSchedule(disk, SchedulePath());
  ops::Broadcast b;
  std::string why;
  int parsed = 0;
  for (std::string_view line : platform::SplitLines(schedule.text))
    parsed += ops::ParseScheduleLine(line, &b, &why);
  return parsed;
}

void BM_SkedFloorParseSchedule(benchmark::State& state) {
  bench_support::Schedule();  // stops with the file's name when it is missing
  platform::Disk disk;
  int parsed = 0;
  for (auto _ : state) benchmark::DoNotOptimize(parsed = ParseScheduleFile(disk));
  state.counters["lines"] = parsed;
}
BENCHMARK(BM_SkedFloorParseSchedule)->Unit(benchmark::kMicrosecond);

struct SkedBench {
  bench_support::ScratchDir dir{"orlx-bench-sked"};
  std::string log = dir.file("ORLX.LOG");
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine{host, disk, 0};
  std::FILE* sink = std::fopen("/dev/null", "w");
  std::FILE* errors = std::fopen("/dev/null", "w");
  explicit SkedBench(bool withLog) {
    bench_support::Schedule();
    host.setNow({2025, 6, 18, 9, 15, 0});  // a Wednesday, 14:15 UTC in EST
    if (withLog)
      ops::ImportSchedule(disk, ops::ReadSchedule(disk, SchedulePath()), log, {}, 100000, false);
  }
  ~SkedBench() {
    std::fclose(sink);
    std::fclose(errors);
  }
  void run(benchmark::State& state, std::vector<std::string> words) {
    words.insert(words.begin(), {"--sked", SchedulePath()});
    const app::CommandLine c = app::ParseCommandLine(words);
    const platform::Charset utf8;
    int code = 0;
    std::vector<double> query, floor;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      code = app::RunSked(c, machine, utf8, "", log, sink, errors);
      query.push_back(SecondsSince(start));
      state.PauseTiming();
      const Clock::time_point at = Clock::now();
      benchmark::DoNotOptimize(ParseScheduleFile(disk));
      floor.push_back(SecondsSince(at));
      state.ResumeTiming();
    }
    state.counters["found"] = code == 0;
    state.counters["vs_floor"] = bench_support::Median(query) / bench_support::Median(floor);
  }
};

// --now with a place, and in each round the same query without one: the
// counter vs_without_place is the ratio of their medians.
void BM_SkedNowWithPlace(benchmark::State& state) {
  SkedBench b(true);
  std::vector<std::string> plain = {"--sked", SchedulePath(), "--now"};
  std::vector<std::string> placed = plain;
  placed.insert(placed.end(), {"--qth", "JO62qm"});
  const app::CommandLine withPlace = app::ParseCommandLine(placed);
  const app::CommandLine without = app::ParseCommandLine(plain);
  const platform::Charset utf8;
  int code = 0;
  std::vector<double> query, base;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    code = app::RunSked(withPlace, b.machine, utf8, "", b.log, b.sink, b.errors);
    query.push_back(SecondsSince(start));
    state.PauseTiming();
    const Clock::time_point at = Clock::now();
    benchmark::DoNotOptimize(app::RunSked(without, b.machine, utf8, "", b.log, b.sink, b.errors));
    base.push_back(SecondsSince(at));
    state.ResumeTiming();
  }
  state.counters["found"] = code == 0;
  state.counters["vs_without_place"] = bench_support::Median(query) / bench_support::Median(base);
}
BENCHMARK(BM_SkedNowWithPlace)->Unit(benchmark::kMicrosecond);

// The table of the sites a run reads: the built-in one, and one read from
// the shipped list's text as --sites reads a file (the file's reading
// left out), each with a line's site looked up.
void BM_SiteTableBuiltin(benchmark::State& state) {
  for (auto _ : state) {
    const ops::SiteTable t(ops::BuiltinSites());
    benchmark::DoNotOptimize(t.siteOf("D", "/OMA-a"));
  }
}
BENCHMARK(BM_SiteTableBuiltin)->Unit(benchmark::kMicrosecond);

void BM_SiteTableOfListText(benchmark::State& state) {
  std::ifstream in(ORLX_SOURCE_DIR "/data/sked-sites.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string list = text.str();
  ops::SiteListCounts counts;
  for (auto _ : state) {
    const ops::SiteTable t = ops::SiteTable::OfText(list, &counts);
    benchmark::DoNotOptimize(t.siteOf("D", "/OMA-a"));
  }
  state.counters["sites"] = counts.sites;
}
BENCHMARK(BM_SiteTableOfListText)->Unit(benchmark::kMicrosecond);

void BM_SkedListWholeSchedule(benchmark::State& state) {
  SkedBench b(false);
  b.run(state, {"--list"});
}
BENCHMARK(BM_SkedListWholeSchedule)->Unit(benchmark::kMicrosecond);

void BM_SkedListWholeScheduleMarked(benchmark::State& state) {
  SkedBench b(true);
  b.run(state, {"--list"});
}
BENCHMARK(BM_SkedListWholeScheduleMarked)->Unit(benchmark::kMicrosecond);

void BM_SkedListWholeScheduleCsv(benchmark::State& state) {
  SkedBench b(false);
  b.run(state, {"--csv"});
}
BENCHMARK(BM_SkedListWholeScheduleCsv)->Unit(benchmark::kMicrosecond);

void BM_SkedNow(benchmark::State& state) {
  SkedBench b(true);
  b.run(state, {"--now"});
}
BENCHMARK(BM_SkedNow)->Unit(benchmark::kMicrosecond);

}  // namespace
