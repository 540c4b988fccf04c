// Speed of orlx --import on the whole shared broadcast schedule, without a
// filter: the plan alone (parsing, days, merging, the duplicate check) and
// the whole import into an empty log, reading both files and writing the
// new log through the safe rewrite.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ops/schedule_import.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

using bench_support::Schedule;
using bench_support::SchedulePath;

void BM_PlanImportWholeSchedule(benchmark::State& state) {
  const std::string schedule = Schedule();
  platform::Disk disk;
  int added = 0;
  for (auto _ : state) {
    const ops::ImportPlan plan = ops::PlanImport(schedule, {}, {}, 5000);
    added = plan.counts.added;
    benchmark::DoNotOptimize(plan.entries.data());
  }
  state.counters["entries"] = added;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(schedule.size()));
}
BENCHMARK(BM_PlanImportWholeSchedule)->Unit(benchmark::kMillisecond);

void BM_ImportWholeScheduleIntoEmptyLog(benchmark::State& state) {
  const bench_support::ScratchDir dir("orlx-bench-import");
  const std::string log = dir.file("ORLX.LOG");
  platform::Disk disk;
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(log);
    state.ResumeTiming();
    const ops::ImportResult r =
        ops::ImportSchedule(disk, ops::ReadSchedule(disk, SchedulePath()), log, {}, 5000, false);
    if (r.error != platform::DosError::kNone) {
      state.SkipWithError("the import failed");
      break;
    }
    added = r.plan.counts.added;
  }
  state.counters["entries"] = added;
}
BENCHMARK(BM_ImportWholeScheduleIntoEmptyLog)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
