// Speed of orlx --sked on the whole shared schedule, beside one parse of
// the file by the import's parser (every line through ParseScheduleLine,
// the file already in memory), in the same run: the query of every line
// (reading the schedule, the lines built, sorted and written out to
// /dev/null) without a log and with a log the import made of the whole
// schedule (a mark looked up for every line), and --now.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/sked_command.h"
#include "ops/schedule_import.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "platform/text_parts.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

using bench_support::Schedule;
using bench_support::SchedulePath;

// The floor: one parse of the schedule, line by line, by the import's parser.
void BM_SkedFloorParseSchedule(benchmark::State& state) {
  const std::string schedule = Schedule();
  ops::Broadcast b;
  std::string why;
  int parsed = 0;
  for (auto _ : state) {
    parsed = 0;
    for (std::string_view line : platform::SplitLines(schedule))
      parsed += ops::ParseScheduleLine(line, &b, &why);
    benchmark::DoNotOptimize(parsed);
  }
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
    host.setNow({2025, 6, 18, 9, 15, 0});  // a Wednesday, 14:15 UTC in EST
    if (withLog) ops::ImportSchedule(disk, SchedulePath(), log, {}, 100000, false);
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
    for (auto _ : state) code = app::RunSked(c, machine, utf8, "", log, sink, errors);
    state.counters["found"] = code == 0;
  }
};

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
