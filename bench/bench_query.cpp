// Speed of the shell's queries on a 5000-entry log made from the shared
// schedule: orlx --find TEXT and orlx --now, each a whole RunQuery (reading
// the file, the filters over every record, the lines written out to
// /dev/null), beside the floor of one plain read of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/command_line.h"
#include "app/query_command.h"
#include "platform/dos_file.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

constexpr int kEntries = 5000;

struct QueryBench {
  bench_support::ScratchDir dir{"orlx-bench-query"};
  std::string log = dir.file("ORLX.LOG");
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine{host, disk, 0};
  std::FILE* sink = std::fopen("/dev/null", "w");
  QueryBench() {
    std::ofstream(log, std::ios::binary) << bench_support::ScheduleLog(kEntries);
    host.setNow({2025, 6, 18, 16, 35, 0});  // a Wednesday, 21:35 UTC in EST
  }
  ~QueryBench() { std::fclose(sink); }
  void run(benchmark::State& state, const std::vector<std::string>& words) {
    const app::CommandLine c = app::ParseCommandLine(words);
    const platform::Charset utf8;
    int code = 0;
    for (auto _ : state) code = app::RunQuery(c, machine, utf8, log, sink, stderr);
    state.counters["found"] = code == 0;
  }
};

void BM_QueryFind(benchmark::State& state) {
  QueryBench b;
  b.run(state, {"--find", "radio nacional"});
}
BENCHMARK(BM_QueryFind)->Unit(benchmark::kMicrosecond);

void BM_QueryNow(benchmark::State& state) {
  QueryBench b;
  b.run(state, {"--now"});
}
BENCHMARK(BM_QueryNow)->Unit(benchmark::kMicrosecond);

// The floor: the log's bytes read once.
void BM_QueryFloorReadLog(benchmark::State& state) {
  QueryBench b;
  std::string bytes, notAFile;
  for (auto _ : state) {
    platform::ReadRegularFile(b.disk, b.log, &bytes, &notAFile);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_QueryFloorReadLog)->Unit(benchmark::kMicrosecond);

}  // namespace
