/*
 * Turns the broadcast schedule file into log bytes: the import's planner makes records of its
 * text, and these are repeated up to the count asked for. A file that cannot be opened or yields
 * no records exits with status 1.
 */
#include "schedule_log.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "ops/schedule_import.h"
#include "platform/charset.h"

namespace bench_support {

std::string SchedulePath() {
  const char* dir = std::getenv("ORLX_TEST_DATA");
  return std::string(dir ? dir : ORLX_DATA_DIR) + "/sked-a25.csv";
}

std::string Schedule() {
  std::ifstream in(SchedulePath(), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "benchmark: the broadcast schedule %s cannot be read\n",
                 SchedulePath().c_str());
    std::exit(1);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return platform::TextAsUtf8(text.str(), nullptr);
}

namespace {

// Every entry the whole schedule imports into an empty log.
std::vector<logbook::LogRecord> ScheduleEntries() {
  std::vector<logbook::LogRecord> entries =
      ops::PlanImport(Schedule(), ops::ImportFilter{}, {}, INT32_MAX).entries;
  if (entries.empty()) {
    std::fprintf(stderr, "benchmark: the broadcast schedule %s holds no entries\n",
                 SchedulePath().c_str());
    std::exit(1);
  }
  return entries;
}

}  // namespace

std::string ScheduleLog(int count) {
  // Planned once, on the first call; later calls only copy records.
  static const std::vector<logbook::LogRecord> entries = ScheduleEntries();
  std::string log;
  for (int i = 0; i < count; ++i) {
    // Wraps round when count exceeds the schedule: with 3 entries, a count of 5 takes 0, 1, 2, 0,
    // 1. ScheduleEntries never returns an empty list, so the modulo cannot divide by zero.
    const logbook::LogRecord& r = entries[size_t(i) % entries.size()];
    log.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return log;
}

}  // namespace bench_support
