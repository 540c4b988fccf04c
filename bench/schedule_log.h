// Realistic logs for the benchmarks: entries built from the public
// broadcast schedule in the shared test data, as the import makes them
// (station as "ITU - Station", frequencies joined). Without the data file the
// benchmark says which file it missed and stops.
#pragma once

#include <string>

namespace bench_support {

// The path of the public broadcast schedule in the shared test data
// (ORLX_TEST_DATA, else the folder beside the repository).
std::string SchedulePath();

// The schedule's text, in UTF-8 as the import reads it; a schedule that
// cannot be read stops the program with its name, as figures from made-up
// data would mean nothing.
std::string Schedule();

// The bytes of an ORLX.LOG with `count` entries.
std::string ScheduleLog(int count);

}  // namespace bench_support
