// Speed of the shell's queries on 5000- and 50,000-entry logs made from
// the shared schedule, each beside its floor in the same benchmark, so the
// ratio shows in one run.
//
// In the process (BM_QueryFind, ...): a whole RunQuery (reading the file,
// the filters over every record, the lines written out to /dev/null), its
// counter vs_floor the ratio to the floor timed between its rounds: the
// read of the same file with a scan of its bytes the way grep goes over
// them (memchr for the first letter in either case, the rest compared
// ignoring case, for --find; memmem for the digits, for --khz), or the
// plain read (--list --csv, --now).
//
// Whole processes (BM_QueryShell...): build/orlx started as the shell
// starts it, its output read through a pipe, taking turns with the floor
// program over the same log: grep -a -i TEXT, grep -a -w NUMBER, grep
// --version, and awk (gawk, else mawk, else awk) turning the records into
// the same CSV bytes. The counters are the medians of each in ms and
// their ratio. A second argument of 1 sends both outputs to /dev/null
// instead, which GNU grep notices: it stops at its first match.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/query_command.h"
#include "log/log_record.h"
#include "platform/charset.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "platform/whole_file.h"
#include "process_timing.h"
#include "round_timing.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

using bench_support::Clock;
using bench_support::Environment;
using bench_support::Median;
using bench_support::OrlxBesideBench;
using bench_support::SecondsSince;
using bench_support::TimeProcess;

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

// The places where the digits stand as a word (no digit either side), as
// grep -w finds them: memmem, then the bytes beside.
size_t CountWord(const std::string& bytes, const char* digits) {
  const size_t n = std::strlen(digits);
  size_t found = 0;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while ((p = static_cast<const char*>(::memmem(p, size_t(end - p), digits, n)))) {
    const bool before = p > bytes.data() && std::isdigit(uint8_t(p[-1]));
    const bool after = p + n < end && std::isdigit(uint8_t(p[n]));
    found += !before && !after;
    ++p;
  }
  return found;
}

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
  // The query, timed against floor, which runs once after every 8 rounds.
  void run(benchmark::State& state, const std::vector<std::string>& words,
           const std::function<void()>& floor) {
    const app::CommandLine c = app::ParseCommandLine(words);
    const platform::Charset utf8;
    int code = 0;
    std::vector<double> query, floors;
    int64_t round = 0;
    for (auto _ : state) {
      const Clock::time_point start = Clock::now();
      code = app::RunQuery(c, machine, utf8, log, sink, stderr);
      query.push_back(SecondsSince(start));
      if (round++ % 8 == 0) {
        state.PauseTiming();
        const Clock::time_point at = Clock::now();
        floor();
        floors.push_back(SecondsSince(at));
        state.ResumeTiming();
      }
    }
    state.counters["found"] = code == 0;
    state.counters["vs_floor"] = Median(query) / Median(floors);
  }
  // The floors.
  void read() {
    std::string bytes, notAFile;
    platform::ReadRegularFile(disk, log, &bytes, &notAFile);
    benchmark::DoNotOptimize(bytes.data());
  }
  void grepCaseless(const char* small) {
    std::string bytes, notAFile;
    platform::ReadRegularFile(disk, log, &bytes, &notAFile);
    benchmark::DoNotOptimize(CountCaseless(bytes, small));
  }
  void grepWord(const char* digits) {
    std::string bytes, notAFile;
    platform::ReadRegularFile(disk, log, &bytes, &notAFile);
    benchmark::DoNotOptimize(CountWord(bytes, digits));
  }
};

// The entries of the log: the benchmark's argument.
void QueryArgs(benchmark::internal::Benchmark* b) {
  b->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);
}

void BM_QueryFind(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--find", "bbc"}, [&] { b.grepCaseless("bbc"); });
}
BENCHMARK(BM_QueryFind)->Apply(QueryArgs);

void BM_QueryFindLong(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--find", "radio nacional"}, [&] { b.grepCaseless("radio nacional"); });
}
BENCHMARK(BM_QueryFindLong)->Apply(QueryArgs);

void BM_QueryKhz(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--khz", "9580"}, [&] { b.grepWord("9580"); });
}
BENCHMARK(BM_QueryKhz)->Apply(QueryArgs);

void BM_QueryListCsv(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--list", "--csv"}, [&] { b.read(); });
}
BENCHMARK(BM_QueryListCsv)->Apply(QueryArgs);

void BM_QueryNow(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  b.run(state, {"--now"}, [&] { b.read(); });
}
BENCHMARK(BM_QueryNow)->Apply(QueryArgs);

// The floor: the log's bytes read once.
void BM_QueryFloorReadLog(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  for (auto _ : state) b.read();
}
BENCHMARK(BM_QueryFloorReadLog)->Apply(QueryArgs);

// The floor of --find: the read, then the scan of every byte for the text.
void BM_QueryFloorGrepScan(benchmark::State& state) {
  QueryBench b(int(state.range(0)));
  for (auto _ : state) b.grepCaseless("bbc");
}
BENCHMARK(BM_QueryFloorGrepScan)->Apply(QueryArgs);

// ---- Whole processes ----

// The first of the programs found in PATH, or "".
std::string FoundInPath(std::initializer_list<const char*> names) {
  const char* path = std::getenv("PATH");
  for (const char* name : names) {
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t at = 0; at <= dirs.size();) {
      const size_t end = std::min(dirs.find(':', at), dirs.size());
      const std::string candidate = dirs.substr(at, end - at) + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      at = end + 1;
    }
  }
  return "";
}

// An awk program turning ORLX.LOG's 66-byte records into the CSV of
// orlx --list --csv, byte for byte (run in the C locale, so a string is
// bytes): the day's name, each text field without its trailing blanks, in
// UTF-8 by the same table, quoted when it holds a comma, a quote or a line
// end.
std::string AwkToCsv() {
  std::string table = "BEGIN {\n";
  const platform::Charset utf8;
  for (int c = 0x80; c < 0x100; ++c) {
    const char byte = char(c);
    table += "  u8[sprintf(\"%c\", " + std::to_string(c) + ")] = \"";
    for (const char out : utf8.text(std::string_view(&byte, 1))) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", unsigned(uint8_t(out)));
      table += octal;
    }
    table += "\"\n";
  }
  table += "}\n";
  return table + R"AWK(
BEGIN {
  RS = "^$"; ORS = "\r\n"
  for (i = 0; i < 256; i++) ord[sprintf("%c", i)] = i
  split("Sunday Monday Tuesday Wednesday Thursday Friday Saturday Weekdays Weekends Daily", dn, " ")
}
function field(f,   out, i, c) {
  sub(/ +$/, "", f)
  if (f ~ /[\200-\377]/) {
    out = ""
    for (i = 1; i <= length(f); i++) { c = substr(f, i, 1); out = out ((c in u8) ? u8[c] : c) }
    f = out
  }
  if (f ~ /[,"\r\n]/) { gsub(/"/, "\"\"", f); f = "\"" f "\"" }
  return f
}
{
  print "day,time,station,khz"
  n = length($0)
  for (i = 1; i + 65 <= n; i += 66) {
    d = ord[substr($0, i, 1)] + 256 * ord[substr($0, i + 1, 1)]
    print ((d in dn) ? dn[d] : "") "," field(substr($0, i + 2, 4)) "," \
      field(substr($0, i + 6, 30)) "," field(substr($0, i + 36, 30))
  }
}
)AWK";
}

// build/orlx, beside this program.
// orlx with words, taking turns with the floor program, over a log of
// range(0) entries (none: no log), both outputs to a pipe or, with
// range(1) 1, to /dev/null.
void RunShell(benchmark::State& state, const std::vector<std::string>& words,
              std::vector<std::string> floor, const char* floorEnv = nullptr) {
  bench_support::ScratchDir dir{"orlx-bench-shell"};
  const int entries = int(state.range(0));
  const bool toNull = state.range(1) == 1;
  if (entries > 0)
    std::ofstream(dir.file("ORLX.LOG"), std::ios::binary) << bench_support::ScheduleLog(entries);
  std::vector<std::string> orlx = {OrlxBesideBench()};
  orlx.insert(orlx.end(), words.begin(), words.end());
  if (floor.empty() || floor[0].empty()) {
    state.SkipWithError("the floor's program is not installed");
    return;
  }
  if (floor[0] == "awk-csv") {
    std::ofstream(dir.file("csv.awk")) << AwkToCsv();
    floor = {floor[1], "-f", dir.file("csv.awk"), "ORLX.LOG"};
  }
  const std::vector<std::string> env = Environment(), floorEnvironment = Environment(floorEnv);
  bench_support::TimeInTurn(state, orlx, env, floor, floorEnvironment, dir.path().string(), toNull);
}

void ShellArgs(benchmark::internal::Benchmark* b) {
  b->Args({5000, 0})->Args({50000, 0})->Args({5000, 1})->Args({50000, 1});
  b->Unit(benchmark::kMillisecond)->Iterations(60);
}

void BM_QueryShellVersion(benchmark::State& state) {
  RunShell(state, {"--version"}, {FoundInPath({"grep"}), "--version"});
}
BENCHMARK(BM_QueryShellVersion)->Args({0, 0})->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_QueryShellFind(benchmark::State& state) {
  RunShell(state, {"--find", "bbc"}, {FoundInPath({"grep"}), "-a", "-i", "bbc", "ORLX.LOG"});
}
BENCHMARK(BM_QueryShellFind)->Apply(ShellArgs);

void BM_QueryShellKhz(benchmark::State& state) {
  RunShell(state, {"--khz", "9580"}, {FoundInPath({"grep"}), "-a", "-w", "9580", "ORLX.LOG"});
}
BENCHMARK(BM_QueryShellKhz)->Apply(ShellArgs);

void BM_QueryShellListCsv(benchmark::State& state) {
  RunShell(state, {"--list", "--csv"}, {"awk-csv", FoundInPath({"gawk", "mawk", "awk"})},
           "LC_ALL=C");
}
BENCHMARK(BM_QueryShellListCsv)
    ->Args({5000, 0})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
