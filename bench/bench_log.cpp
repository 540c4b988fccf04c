// Speed of the operations that read the whole log: loading 5000 entries at
// start-up, the ASCII export, and building a 500-line window of the list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "browse/list_browser.h"
#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/ascii_export.h"
#include "ops/search.h"
#include "platform/headless_host.h"
#include "schedule_log.h"
#include "screen/program.h"
#include "ui/muinit.h"

namespace {

struct LoadedLog {
  explicit LoadedLog(int count) : machine(host, 2048), program(machine) {
    dir = std::filesystem::temp_directory_path() / ("orlx-bench-" + std::to_string(count));
    std::filesystem::create_directories(dir);
    logbook::LogBook& lb = program.log;
    lb.logPath = (dir / "ORLX.LOG").string();
    lb.exportPath = (dir / "ORLX.TXT").string();
    std::ofstream(lb.logPath, std::ios::binary) << bench_support::ScheduleLog(count);
    ui::InitToolkit(program.tk, program.ui);
    logbook::FillDayNames(lb.dayNames);
    logbook::CreateStore(lb);
    logbook::LoadLog(lb);
  }
  ~LoadedLog() { std::filesystem::remove_all(dir); }
  platform::HeadlessHost host;
  platform::Machine machine;
  screen::Program program;
  std::filesystem::path dir;
};

// A whole search: every entry whose time begins with "00", up to 500 lines.
void BM_CollectMatches5000(benchmark::State& state) {
  LoadedLog l(5000);
  ops::SearchKey k = ops::EmptySearchKey();
  logbook::SetField(k.key.time, "00");
  k.position = 3;
  k.length = 2;
  k.kind = logbook::kKeyText;
  size_t lines = 0;
  for (auto _ : state) lines = ops::CollectMatches(l.program, k).size();
  state.counters["lines"] = double(lines);
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CollectMatches5000)->Unit(benchmark::kMicrosecond);

void BM_LoadLog5000(benchmark::State& state) {
  LoadedLog l(5000);
  for (auto _ : state) logbook::LoadLog(l.program.log);
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_LoadLog5000)->Unit(benchmark::kMillisecond);

void BM_ExportLog5000(benchmark::State& state) {
  LoadedLog l(5000);
  for (auto _ : state) ops::ExportLog(l.program);
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ExportLog5000)->Unit(benchmark::kMillisecond);

// The list browser's window of 500 lines, left with ESC straight away.
void BM_BrowseWindow500(benchmark::State& state) {
  LoadedLog l(5000);
  for (auto _ : state) {
    l.host.key(platform::scan::kEsc, 27);
    benchmark::DoNotOptimize(browse::BrowseEntries(l.program));
  }
}
BENCHMARK(BM_BrowseWindow500)->Unit(benchmark::kMillisecond);

}  // namespace
