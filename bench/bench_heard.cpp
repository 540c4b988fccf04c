// Speed of the reception commands as the shell runs them, each beside its
// floor in the same benchmark, taking turns round by round, so the ratio
// shows in one run: orlx --heard --find over 50,000 receptions against
// grep -a -i over the same ORLX.RCV, orlx --heard (every line) against
// grep -a "" printing every line, orlx --heard --adif against awk writing
// the same ADIF fields from the records, and orlx --add-heard (no rig, the
// station named) against orlx --version plus one write and fsync of a
// record-sized file. The receptions are made from the entries of the
// shared schedule (bench/schedule_log). Counters: the medians in ms and
// their ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "log/log_record.h"
#include "log/reception_file.h"
#include "ops/frequencies.h"
#include "process_timing.h"
#include "round_timing.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

using bench_support::Clock;
using bench_support::Median;
using bench_support::OrlxBesideBench;
using bench_support::SecondsSince;

// The benchmark's own environment, for every program it runs.
const std::vector<std::string>& Env() {
  static const std::vector<std::string> env = bench_support::Environment();
  return env;
}

// argv in dir, its output read through a pipe: its seconds, or negative.
double TimeProcess(const std::vector<std::string>& argv, const std::string& dir) {
  return bench_support::TimeProcess(argv, dir, Env(), false);
}

// ORLX.RCV with `count` receptions of the schedule's entries, a day apart
// in turn, every fourth with its QSL sent.
std::string ReceptionFileOf(int count) {
  const std::string log = bench_support::ScheduleLog(count);
  std::string file = logbook::ReceptionHeader();
  for (int i = 0; i < count; ++i) {
    logbook::LogRecord e;
    std::memcpy(&e, log.data() + size_t(i) * sizeof e, sizeof e);
    logbook::Reception r;
    r.date = {2026, 1 + i % 12, 1 + i % 28};
    r.hour = i % 24;
    r.minute = i % 60;
    const std::vector<ops::Frequency> khz = ops::FrequenciesOf(logbook::FieldText(e.frequencies));
    r.khz = khz.empty() ? "9580" : khz[0].text;
    r.station = logbook::FieldText(e.station);
    while (!r.station.empty() && r.station.back() == ' ') r.station.pop_back();
    if (r.station.empty()) r.station = std::string(1, '?');
    r.sinpo = "45434";
    r.remarks = std::string("heard well");
    if (i % 4 == 0) r.qslSent = logbook::CalendarDate{2026, 2, 1};
    file += logbook::EncodeReception(r);
  }
  return file;
}

// An awk program writing the ADIF fields of orlx --heard --adif from the
// records (run in the C locale: a string is bytes, the length its bytes).
constexpr char kAwkAdif[] = R"AWK(
function f(name, v) { sub(/ +$/, "", v); if (v != "") printf "<%s:%d>%s ", name, length(v), v }
BEGIN { RS = "\r\n"; printf "Receptions\r\n<ADIF_VER:5>3.1.4 <PROGRAMID:4>ORLX <EOH>\r\n" }
NR > 1 {
  f("QSO_DATE", substr($0, 1, 8)); f("TIME_ON", substr($0, 9, 6))
  k = substr($0, 15, 10); sub(/ +$/, "", k); f("FREQ", k / 1000)
  f("MODE", substr($0, 25, 8)); f("NAME", substr($0, 33, 30)); f("SWL", "Y")
  f("RST_SENT", substr($0, 83, 5)); f("COMMENT", substr($0, 92, 80))
  f("QSL_SENT", substr($0, 172, 1)); f("QSLSDATE", substr($0, 173, 8))
  f("QSL_RCVD", substr($0, 181, 1)); f("QSLRDATE", substr($0, 182, 8))
  f("APP_ORLX_LANGUAGE", substr($0, 63, 10)); f("APP_ORLX_TARGET", substr($0, 73, 10))
  printf "<EOR>\r\n"
}
)AWK";

// orlx with words against the floor, over `count` receptions.
void RunBeside(benchmark::State& state, const std::vector<std::string>& words,
               std::vector<std::string> floor) {
  bench_support::ScratchDir dir{"orlx-bench-heard"};
  std::ofstream(dir.file("ORLX.RCV"), std::ios::binary) << ReceptionFileOf(int(state.range(0)));
  std::ofstream(dir.file("adif.awk")) << kAwkAdif;
  for (std::string& w : floor)
    if (w == "AWK") w = dir.file("adif.awk");
  std::vector<std::string> orlx = {OrlxBesideBench()};
  orlx.insert(orlx.end(), words.begin(), words.end());
  bench_support::TimeInTurn(state, orlx, Env(), floor, Env(), dir.path().string(), false);
}

void BM_HeardShellFind(benchmark::State& state) {
  RunBeside(state, {"--heard", "--find", "radio"}, {"grep", "-a", "-i", "radio", "ORLX.RCV"});
}
BENCHMARK(BM_HeardShellFind)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_HeardShellAll(benchmark::State& state) {
  RunBeside(state, {"--heard"}, {"grep", "-a", "", "ORLX.RCV"});
}
BENCHMARK(BM_HeardShellAll)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_HeardShellAdif(benchmark::State& state) {
  RunBeside(state, {"--heard", "--adif"}, {"env", "LC_ALL=C", "awk", "-f", "AWK", "ORLX.RCV"});
}
BENCHMARK(BM_HeardShellAdif)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(20);

// One addition (a file of 100 receptions, the station named, no rig)
// against --version and a write and fsync of 191 bytes, timed apart and
// added.
void BM_HeardShellAdd(benchmark::State& state) {
  bench_support::ScratchDir dir{"orlx-bench-add"};
  const std::string file = dir.file("ORLX.RCV");
  std::ofstream(file, std::ios::binary) << ReceptionFileOf(100);
  const std::vector<std::string> add = {OrlxBesideBench(), "--add-heard", "--khz", "9580",
                                        "--station",       "B - Bench"};
  const std::vector<std::string> version = {OrlxBesideBench(), "--version"};
  const std::string record(logbook::kReceptionRecordSize, 'x');
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const double a = TimeProcess(add, dir.path().string());
    const double v = TimeProcess(version, dir.path().string());
    const Clock::time_point start = Clock::now();
    const int fd = ::open(dir.file("sync").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const bool wrote = fd >= 0 &&
                       ::write(fd, record.data(), record.size()) == ssize_t(record.size()) &&
                       ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    const double s = SecondsSince(start);
    if (a < 0 || v < 0 || !wrote) {
      state.SkipWithError("a run failed");
      return;
    }
    ours.push_back(a);
    theirs.push_back(v + s);
  }
  state.counters["orlx_ms"] = Median(ours) * 1e3;
  state.counters["floor_ms"] = Median(theirs) * 1e3;
  state.counters["ratio"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_HeardShellAdd)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
