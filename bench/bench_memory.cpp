// Private memory at the main menu: build/orlx started on a pseudo-terminal
// of 80 x 25 on a 5000-entry log made from the shared schedule, read from
// /proc/PID/smaps_rollup (Private_Clean + Private_Dirty: the pages no
// other process maps) once the menu is on the screen, taking turns with
// less on a text file of the same size, read the same way once its first
// screen is up.
//
// Counters, each the mean of the rounds in kB: orlx_kB and less_kB, and
// orlx's split by /proc/PID/smaps: program_kB (the pages of its own file:
// code, constants, data), libraries_kB (the shared libraries' pages only it
// maps: fewer when other programs with the same libraries are running),
// heap_kB (the heap and the anonymous mappings: the log's store, the
// terminal library's screens) and stack_kB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "round_timing.h"
#include "schedule_log.h"
#include "scratch_dir.h"

namespace {

using bench_support::Clock;
using bench_support::SecondsSince;

// A program running on a pseudo-terminal of its own, its output read and
// kept until it is stopped.
class OnTerminal {
 public:
  // Starts argv in dir with env on a new terminal of 80 x 25 as its
  // controlling terminal; pid() is -1 when it could not start.
  OnTerminal(const std::vector<std::string>& argv, const std::string& dir,
             const std::vector<std::string>& env) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) == 0) ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
  }
  ~OnTerminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      // Waits a second for it to end, reading what it writes on the way.
      const Clock::time_point start = Clock::now();
      int status = 0;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (SecondsSince(start) > 1) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        readFor(20);
      }
    }
    if (master_ >= 0) ::close(master_);
  }
  OnTerminal(const OnTerminal&) = delete;
  OnTerminal& operator=(const OnTerminal&) = delete;

  pid_t pid() const { return pid_; }

  // Reads the terminal until what the program wrote holds text after
  // `after` (or anywhere, for ""); false when it has not within `seconds`.
  bool waitFor(const std::string& text, double seconds, const std::string& after = "") {
    const Clock::time_point start = Clock::now();
    for (;;) {
      const size_t from = after.empty() ? 0 : output_.find(after);
      if (from != std::string::npos && output_.find(text, from + after.size()) != std::string::npos)
        return true;
      const double left = seconds - SecondsSince(start);
      if (left <= 0 || !readFor(int(left * 1000) + 1)) return false;
    }
  }

 private:
  // Waits up to ms for output and keeps it; false at the terminal's end.
  bool readFor(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buffer[1 << 14];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, size_t(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

// A process's private pages, in kB: all of them, and orlx's split.
struct PrivatePages {
  double total = 0, program = 0, libraries = 0, heap = 0, stack = 0;
};

// Private_Clean + Private_Dirty of a smaps section.
double PrivateOf(std::istream& in, std::string* line) {
  double kB = 0;
  while (std::getline(in, *line)) {
    if (line->rfind("Private_Clean:", 0) == 0 || line->rfind("Private_Dirty:", 0) == 0)
      kB += std::strtod(line->c_str() + line->find(':') + 1, nullptr);
    if (line->rfind("VmFlags:", 0) == 0) break;
  }
  return kB;
}

// Reads /proc/PID/smaps_rollup and /proc/PID/smaps; program is the path of
// the process's own file. Zeros when the process is gone.
PrivatePages ReadPrivatePages(pid_t pid, const std::string& program) {
  PrivatePages p;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream rollup(proc + "/smaps_rollup");
  std::string line;
  std::getline(rollup, line);  // the range the rollup covers
  p.total = PrivateOf(rollup, &line);
  std::ifstream smaps(proc + "/smaps");
  while (std::getline(smaps, line)) {
    // A mapping's header: range, permissions, offset, device, inode, name.
    std::istringstream header(line);
    std::string range, perms, offset, device, inode, name;
    header >> range >> perms >> offset >> device >> inode;
    std::getline(header >> std::ws, name);
    const double kB = PrivateOf(smaps, &line);
    if (name == program)
      p.program += kB;
    else if (name == "[stack]")
      p.stack += kB;
    else if (!name.empty() && name[0] == '/')
      p.libraries += kB;
    else
      p.heap += kB;
  }
  return p;
}

// The path of the program beside this one (build/orlx).
std::string BesideBench(const char* name) {
  std::error_code e;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", e);
  return std::filesystem::weakly_canonical(self.parent_path() / name, e).string();
}

// less as the shell finds it, or "".
std::string LessInPath() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (size_t at = 0; at <= dirs.size();) {
    const size_t end = std::min(dirs.find(':', at), dirs.size());
    const std::string candidate = dirs.substr(at, end - at) + "/less";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// The log's records as lines of text, byte for byte as long as the log:
// each 66-byte record's text fields and a line end (bytes below a blank
// shown as blanks).
std::string LogAsText(const std::string& log) {
  std::string text;
  for (size_t at = 0; at + 66 <= log.size(); at += 66) {
    std::string line = log.substr(at + 2, 64) + "  ";
    for (char& c : line)
      if (uint8_t(c) < 0x20) c = ' ';
    line.back() = '\n';
    text += line;
  }
  return text;
}

void BM_PrivateMemoryAtMainMenu(benchmark::State& state) {
  const bench_support::ScratchDir dir{"orlx-bench-memory"};
  const std::string log = bench_support::ScheduleLog(5000);
  std::ofstream(dir.file("ORLX.LOG"), std::ios::binary) << log;
  std::ofstream(dir.file("entries.txt"), std::ios::binary) << LogAsText(log);
  const std::string orlx = BesideBench("orlx"), less = LessInPath();
  if (less.empty()) {
    state.SkipWithError("less is not installed");
    return;
  }
  // A plain environment, the same for both; the state folder in the scratch folder.
  const std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                        "HOME=" + dir.path().string()};
  PrivatePages ours, theirs;
  for (auto _ : state) {
    PrivatePages a, b;
    {
      OnTerminal run({orlx}, dir.path().string(), env);
      if (!run.waitFor("Select Main Menu Option", 10)) {
        state.SkipWithError("orlx did not show its main menu");
        return;
      }
      a = ReadPrivatePages(run.pid(), orlx);
    }
    {
      OnTerminal run({less, "entries.txt"}, dir.path().string(), env);
      // The first screen is up when the prompt (the file's name) follows it.
      if (!run.waitFor("entries.txt", 10, LogAsText(log.substr(0, 66)).substr(0, 20))) {
        state.SkipWithError("less did not show the file");
        return;
      }
      b = ReadPrivatePages(run.pid(), less);
    }
    if (a.total <= 0 || b.total <= 0) {
      state.SkipWithError("no /proc/PID/smaps_rollup to read");
      return;
    }
    ours.total += a.total, ours.program += a.program, ours.libraries += a.libraries;
    ours.heap += a.heap, ours.stack += a.stack, theirs.total += b.total;
  }
  using benchmark::Counter;
  state.counters["orlx_kB"] = Counter(ours.total, Counter::kAvgIterations);
  state.counters["less_kB"] = Counter(theirs.total, Counter::kAvgIterations);
  state.counters["program_kB"] = Counter(ours.program, Counter::kAvgIterations);
  state.counters["libraries_kB"] = Counter(ours.libraries, Counter::kAvgIterations);
  state.counters["heap_kB"] = Counter(ours.heap, Counter::kAvgIterations);
  state.counters["stack_kB"] = Counter(ours.stack, Counter::kAvgIterations);
}
// Each round starts both programs and waits out orlx's 2-second title.
BENCHMARK(BM_PrivateMemoryAtMainMenu)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
