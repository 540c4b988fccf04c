// Timing a benchmark's rounds one by one, to set them beside a floor timed
// between them in the same run: noise from the rest of the machine then
// falls on both alike, and the medians' ratio shows in one run.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench_support {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of the times; 0 for none.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace bench_support
