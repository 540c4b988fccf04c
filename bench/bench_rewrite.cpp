// Speed of a full rewrite of ORLX.LOG (the sort's write-back, the deletion)
// against the floor for the same bytes: one write of the whole file, its
// flush and the rename.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log/log_io.h"
#include "log/log_rewrite.h"
#include "log/record_store.h"
#include "platform/headless_host.h"
#include "platform/replacement_file.h"
#include "schedule_log.h"
#include "scratch_dir.h"
#include "screen/program_state.h"
#include "ui/toolkit_init.h"

namespace {

constexpr int kEntries = 5000;

struct RewriteDir {
  bench_support::ScratchDir dir{"orlx-bench-rewrite"};
  std::string log = dir.file("ORLX.LOG");
};

void BM_RewriteLog5000(benchmark::State& state) {
  RewriteDir d;
  std::ofstream(d.log, std::ios::binary) << bench_support::ScheduleLog(kEntries);
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine(host, disk, 2048);
  screen::Program program(machine);
  logbook::LogBook& lb = program.log;
  lb.logPath = d.log;
  ui::InitToolkit(program.tk, program.ui);
  logbook::FillDayNames(lb.dayNames);
  logbook::CreateStore(lb);
  logbook::LoadLog(lb);
  for (auto _ : state) benchmark::DoNotOptimize(logbook::RewriteLog(lb, {}));
  state.SetBytesProcessed(state.iterations() * kEntries * logbook::kRecordSize);
}
BENCHMARK(BM_RewriteLog5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the finished bytes in one write(), fsync, rename.
void BM_OneWriteFsyncRename5000(benchmark::State& state) {
  RewriteDir d;
  const std::string bytes = bench_support::ScheduleLog(kEntries);
  const std::string temp = d.log + ".new";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), d.log.c_str()) != 0) {
      state.SkipWithError("write, fsync or rename failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_OneWriteFsyncRename5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes through ReplacementFile in one write: the checks, the
// kept mode and the directory flush on top of the floor.
void BM_ReplacementFileOneWrite5000(benchmark::State& state) {
  RewriteDir d;
  const std::string bytes = bench_support::ScheduleLog(kEntries);
  std::ofstream(d.log, std::ios::binary) << bytes;
  platform::Disk disk;
  for (auto _ : state) {
    platform::ReplacementFile f(disk);
    if (f.open(d.log) != platform::DosError::kNone || f.write(bytes) != platform::DosError::kNone ||
        f.commit() != platform::DosError::kNone) {
      state.SkipWithError("replacement failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_ReplacementFileOneWrite5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
