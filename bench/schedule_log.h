// Realistic logs for the benchmarks: entries built from the public
// broadcast schedule in the shared test data, as the import makes them
// (station as "ITU - Station", frequencies joined). Without the data file the
// benchmark says which file it missed and stops.
#pragma once

#include <string>

namespace bench_support {

// The bytes of an ORLX.LOG with `count` entries.
std::string ScheduleLog(int count);

}  // namespace bench_support
