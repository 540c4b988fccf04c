// Speed of the store's sort and search on a 5000-entry log from the shared
// broadcast schedule: SortStore through the expanded-memory stand-in by
// each F4 criterion, beside std::sort of the same records in ordinary
// memory with the same key comparison; and FindNextMatch over the store.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "log/array_key.h"
#include "log/record_store.h"
#include "platform/headless_host.h"
#include "schedule_log.h"
#include "screen/program_state.h"
#include "ui/toolkit_init.h"

namespace {

constexpr int kEntries = 5000;

// DAYS, TIME, LOCATION-PROGRAM.
constexpr logbook::RecordKey kCriteria[] = {
    {1, 2, logbook::kKeyInteger}, {3, 4, logbook::kKeyText}, {7, 30, logbook::kKeyText}};
const char* const kCriterionNames[] = {"DAYS", "TIME", "LOCATION-PROGRAM"};

std::vector<logbook::LogRecord> ScheduleRecords() {
  const std::string bytes = bench_support::ScheduleLog(kEntries);
  std::vector<logbook::LogRecord> log(kEntries);
  std::memcpy(log.data(), bytes.data(), bytes.size());
  return log;
}

struct LoadedStore {
  LoadedStore() : machine(host, disk, 2048), program(machine), log(ScheduleRecords()) {
    ui::InitToolkit(program.tk, program.ui);
    logbook::CreateStore(program.log);
    reload();
    program.log.recordCount = kEntries;
  }
  // Puts the log back in its file order.
  void reload() {
    for (int32_t n = 1; n <= kEntries; ++n)
      logbook::StoreRecord(program.log, n, log[size_t(n - 1)]);
  }
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine;
  screen::Program program;
  std::vector<logbook::LogRecord> log;
};

void BM_SortStore(benchmark::State& state) {
  LoadedStore s;
  const logbook::RecordKey& c = kCriteria[state.range(0)];
  state.SetLabel(kCriterionNames[state.range(0)]);
  for (auto _ : state) {
    state.PauseTiming();
    s.reload();
    state.ResumeTiming();
    benchmark::DoNotOptimize(logbook::SortStore(s.program.log, {c}));
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_SortStore)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_StdSort(benchmark::State& state) {
  const std::vector<logbook::LogRecord> log = ScheduleRecords();
  const logbook::RecordKey& c = kCriteria[state.range(0)];
  state.SetLabel(kCriterionNames[state.range(0)]);
  const logbook::ArrayKey key{uint16_t(c.position - 1), uint16_t(c.length), c.kind, true};
  std::vector<logbook::LogRecord> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = log;
    state.ResumeTiming();
    logbook::WithKeyCompare(key, [&](auto compare) {
      std::sort(v.begin(), v.end(), [&](const logbook::LogRecord& a, const logbook::LogRecord& b) {
        return compare(reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&b)) <
               0;
      });
    });
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_StdSort)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// One search that looks at every record and finds none.
void BM_FindNextMatchFullScan(benchmark::State& state) {
  LoadedStore s;
  const logbook::RecordKey& c = kCriteria[2];
  logbook::LogRecord key = logbook::BlankRecord();
  logbook::SetField(key.station, "~~~~");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        logbook::FindNextMatch(s.program.log, key, {c.position, 4, c.kind}, 1));
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FindNextMatchFullScan)->Unit(benchmark::kMicrosecond);

// Every entry that starts at a full hour, as a search for TIME 00... the
// list builder makes: one call per match, each resuming after the last.
void BM_FindNextMatchEveryMatch(benchmark::State& state) {
  LoadedStore s;
  logbook::LogRecord key = logbook::BlankRecord();
  logbook::SetField(key.time, "00");
  int64_t found = 0;
  for (auto _ : state) {
    for (int32_t from = 1;;) {
      const logbook::RecordKey& c = kCriteria[1];
      const int32_t r = logbook::FindNextMatch(s.program.log, key, {c.position, 2, c.kind}, from);
      if (r < 0) break;
      ++found;
      from = r + 1;
    }
  }
  state.counters["matches"] = double(found) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FindNextMatchEveryMatch)->Unit(benchmark::kMicrosecond);

}  // namespace
