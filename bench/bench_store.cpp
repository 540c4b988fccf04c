// Speed of the record store: single-record copies in and out of expanded
// memory, and building the one-line form of an entry.
#include <benchmark/benchmark.h>

#include "log/record_store.h"
#include "platform/headless_host.h"
#include "screen/program_state.h"
#include "ui/toolkit_init.h"

namespace {

struct Store {
  Store() : machine(host, disk, 2048), program(machine) {
    ui::InitToolkit(program.tk, program.ui);
    logbook::FillDayNames(program.log.dayNames);
    logbook::CreateStore(program.log);
  }
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine;
  screen::Program program;
};

void BM_StoreAndFetch(benchmark::State& state) {
  Store s;
  logbook::LogRecord r = logbook::BlankRecord();
  int32_t n = 1;
  for (auto _ : state) {
    logbook::StoreRecord(s.program.log, n, r);
    logbook::FetchRecord(s.program.log, n, r);
    n = n % 5000 + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAndFetch);

void BM_EntryLine(benchmark::State& state) {
  Store s;
  logbook::LogRecord r = logbook::BlankRecord();
  r.day = 4;
  for (auto _ : state) benchmark::DoNotOptimize(logbook::EntryLine(r, s.program.log.dayNames));
}
BENCHMARK(BM_EntryLine);

}  // namespace
