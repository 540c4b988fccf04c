// Speed of the shell's queries on 5000- and 50,000-entry logs made from
// the shared schedule: orlx --find TEXT, --khz, --list --csv and --now,
// each a whole RunQuery (reading the file, the filters over every record,
// the lines written out to /dev/null), beside two floors: one plain read
// of the same file, and the read with a scan of its bytes the way grep -i
// goes over them (memchr for the first letter in either case, then the
// rest compared ignoring case), in the same process, so that the ratio is
// the query's own work and not process start-up.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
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

struct QueryBench {
  bench_support::ScratchDir dir{"orlx-bench-query"};
  std::string log = dir.file("ORLX.LOG");
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine{host, disk, 0};
  std::FILE* sink = std::fopen("/dev/null", "w");
  explicit QueryBench(int entries) {
    std::ofstream(log, std::ios::binary) << bench_support::ScheduleLog(entries);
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

// The entries of the log: the benchmark's argument.
void QueryArgs(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
}

void BM_QueryFind(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--find", "bbc"});
}
BENCHMARK(BM_QueryFind)->Apply(QueryArgs);

void BM_QueryFindLong(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--find", "radio nacional"});
}
BENCHMARK(BM_QueryFindLong)->Apply(QueryArgs);

void BM_QueryKhz(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--khz", "9580"});
}
BENCHMARK(BM_QueryKhz)->Apply(QueryArgs);

void BM_QueryListCsv(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--list", "--csv"});
}
BENCHMARK(BM_QueryListCsv)->Apply(QueryArgs);

void BM_QueryNow(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--now"});
}
BENCHMARK(BM_QueryNow)->Apply(QueryArgs);

// The floor: the log's bytes read once.
void BM_QueryFloorReadLog(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  std::string bytes, notAFile;
  for (auto _ : state) {
    platform::ReadRegularFile(b.disk, b.log, &bytes, &notAFile);
    benchmark::DoNotOptimize(bytes.data());
  }
}
BENCHMARK(BM_QueryFloorReadLog)->Apply(QueryArgs);

// The places where `small` (small letters) stands in bytes, ignoring
// ASCII case, found as grep -i finds them: memchr for each case of the
// first letter, the rest compared there.
size_t CountCaseless(const std::string& bytes, const char* small) {
  const size_t n = std::strlen(small);
  size_t found = 0;
  for (const char first : {small[0], char(std::toupper(uint8_t(small[0])))}) {
    const char* p = bytes.data();
    const char* end = bytes.data() + bytes.size();
    while (end - p >= ptrdiff_t(n) &&
           (p = static_cast<const char*>(std::memchr(p, first, size_t(end - p))))) {
      if (size_t(end - p) >= n && strncasecmp(p + 1, small + 1, n - 1) == 0) ++found;
      ++p;
    }
  }
  return found;
}

// The floor of --find: the read, then the scan of every byte for the text.
void BM_QueryFloorGrepScan(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  std::string bytes, notAFile;
  size_t found = 0;
  for (auto _ : state) {
    platform::ReadRegularFile(b.disk, b.log, &bytes, &notAFile);
    found = CountCaseless(bytes, "bbc");
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = double(found);
}
BENCHMARK(BM_QueryFloorGrepScan)->Apply(QueryArgs);

}  // namespace
