// Speed of the operations that read or write the whole log, each beside
// the floor for the same bytes: loading 5000 entries at start-up against one
// plain read of the file (warm, and cold with the file's pages dropped from
// the cache first), the ASCII export against one write of its text with the
// flushes and rename its safety needs, a single record written back against
// one write and flush, a whole search, and building a 500-line window of
// the list.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browse/list_browser.h"
#include "loaded_log.h"
#include "log/log_io.h"
#include "log/record_store.h"
#include "ops/ascii_export.h"
#include "ops/search.h"
#include "platform/headless_host.h"
#include "screen/program_state.h"
#include "ui/toolkit_init.h"

namespace {

using bench_support::LoadedLog;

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

// Drops the file's pages from the page cache, so that the next read comes
// from the disk. Only this file is touched, and no privilege is needed.
bool DropFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return dropped;
}

// The floor for loading: open, one read of the whole file, close.
bool ReadWholeFile(const std::string& path, std::vector<char>& buf) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t got = ::read(fd, buf.data(), buf.size());
  ::close(fd);
  return got == ssize_t(buf.size());
}

void BM_LoadLog5000(benchmark::State& state) {
  LoadedLog l(5000);
  const bool cold = state.range(0) != 0;
  state.SetLabel(cold ? "cold cache" : "warm cache");
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      if (!DropFromCache(l.program.log.logPath)) state.SkipWithError("cannot drop the cache");
      state.ResumeTiming();
    }
    logbook::LoadLog(l.program.log);
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_LoadLog5000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadLog5000_OneRead(benchmark::State& state) {
  LoadedLog l(5000);
  const bool cold = state.range(0) != 0;
  state.SetLabel(cold ? "cold cache" : "warm cache");
  std::vector<char> buf(size_t(5000) * logbook::kRecordSize);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      if (!DropFromCache(l.program.log.logPath)) state.SkipWithError("cannot drop the cache");
      state.ResumeTiming();
    }
    if (!ReadWholeFile(l.program.log.logPath, buf)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_LoadLog5000_OneRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ExportLog5000(benchmark::State& state) {
  LoadedLog l(5000);
  for (auto _ : state) ops::ExportLog(l.program);
  state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ExportLog5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor for the export: its finished text in one write to a new file,
// the file's flush, the rename over ORLX.TXT and the directory's flush, as
// a replacement that leaves the old file whole until the new one is on disk
// needs.
void BM_ExportLog5000_OneWrite(benchmark::State& state) {
  LoadedLog l(5000);
  ops::ExportLog(l.program);
  const std::string& path = l.program.log.exportPath;
  std::ifstream in(path, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string temp = path + ".new";
  for (auto _ : state) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    const int dir = ::open(l.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok =
        fd >= 0 && dir >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) &&
        ::fsync(fd) == 0 && ::rename(temp.c_str(), path.c_str()) == 0 && ::fsync(dir) == 0;
    if (fd >= 0) ::close(fd);
    if (dir >= 0) ::close(dir);
    if (!ok) {
      state.SkipWithError("write, fsync or rename failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * 5000);
  state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_ExportLog5000_OneWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One edited entry written back (F3, the tagged edits): record 2500 of the
// log, on disk before the call returns.
void BM_WriteRecord(benchmark::State& state) {
  LoadedLog l(5000);
  logbook::LogBook& lb = l.program.log;
  logbook::FetchRecord(lb, 2500, lb.currentRecord);
  for (auto _ : state) logbook::WriteRecord(lb, 2500, lb.currentRecord);
}
BENCHMARK(BM_WriteRecord)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Its floor: open, one write of the 66 bytes in place, the flush, close.
void BM_WriteRecord_OneWrite(benchmark::State& state) {
  LoadedLog l(5000);
  logbook::LogBook& lb = l.program.log;
  logbook::FetchRecord(lb, 2500, lb.currentRecord);
  const off_t at = off_t(2499) * logbook::kRecordSize;
  for (auto _ : state) {
    const int fd = ::open(lb.logPath.c_str(), O_RDWR | O_CLOEXEC);
    const bool ok = fd >= 0 &&
                    ::pwrite(fd, &lb.currentRecord, sizeof lb.currentRecord, at) ==
                        ssize_t(sizeof lb.currentRecord) &&
                    ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) {
      state.SkipWithError("write or fsync failed");
      break;
    }
  }
}
BENCHMARK(BM_WriteRecord_OneWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
