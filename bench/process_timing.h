// Timing a whole process as the shell runs it, for benchmarks that set
// orlx beside another program: spawned in a folder, its output read
// through a pipe or sent to /dev/null, timed from its start to its end.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "round_timing.h"

namespace bench_support {

// Runs argv (looked up in PATH) in folder dir with env, its output read
// through a pipe and dropped, or sent to /dev/null; the seconds it took
// from the start to its end, or a negative number when it cannot start.
inline double TimeProcess(const std::vector<std::string>& argv, const std::string& dir,
                          const std::vector<std::string>& env, bool toNull) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  int pipeFds[2] = {-1, -1};
  if (!toNull && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  if (toNull)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (!toNull) {
    ::close(pipeFds[1]);
    char drain[1 << 16];
    while (!failed && ::read(pipeFds[0], drain, sizeof drain) > 0) {
    }
    ::close(pipeFds[0]);
  }
  if (failed) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double took = SecondsSince(start);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? took : -1;
}

// Runs orlx, then floor, once a round for as many rounds as the benchmark
// takes, each in dir with its environment and its output as TimeProcess
// has them: the medians as the counters orlx_ms and floor_ms, and their
// ratio. A process that fails ends the benchmark with the error said.
inline void TimeInTurn(benchmark::State& state, const std::vector<std::string>& orlx,
                       const std::vector<std::string>& orlxEnv,
                       const std::vector<std::string>& floor,
                       const std::vector<std::string>& floorEnv, const std::string& dir,
                       bool toNull) {
  std::vector<double> ours, theirs;
  for (auto _ : state) {
    const double a = TimeProcess(orlx, dir, orlxEnv, toNull);
    const double b = TimeProcess(floor, dir, floorEnv, toNull);
    if (a < 0 || b < 0) {
      state.SkipWithError(a < 0 ? "orlx failed" : "the floor's program failed");
      return;
    }
    ours.push_back(a);
    theirs.push_back(b);
  }
  state.counters["orlx_ms"] = Median(ours) * 1e3;
  state.counters["floor_ms"] = Median(theirs) * 1e3;
  state.counters["ratio"] = Median(ours) / Median(theirs);
}

// The orlx built beside the benchmark.
inline std::string OrlxBesideBench() {
  std::error_code e;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", e);
  return (self.parent_path() / "orlx").string();
}

// The program's own environment, with `extra` ("NAME=value") added.
inline std::vector<std::string> Environment(const char* extra = nullptr) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  if (extra) env.emplace_back(extra);
  return env;
}

}  // namespace bench_support
