// A helper of the end-to-end tests: makes realistic logs from the shared
// broadcast schedule and checks logs the program wrote.
//
//   orlx_log_tool make COUNT FILE        a log of COUNT schedule entries
//   orlx_log_tool sorted FILE KEY        exit 0 when in order of KEY
//                                        (days, time or station)
//   orlx_log_tool same FILE1 FILE2       exit 0 when both hold the same
//                                        records, in any order
//   orlx_log_tool text FILE              the log as the export writes it
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/schedule_log.h"
#include "log/log_record.h"
#include "platform/text_parts.h"

namespace {

std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t at = 0; at + logbook::kRecordSize <= bytes.size(); at += logbook::kRecordSize)
    out.push_back(bytes.substr(at, logbook::kRecordSize));
  return out;
}

int Compare(const std::string& a, const std::string& b, const std::string& key) {
  if (key == "days") {
    int16_t x, y;
    std::memcpy(&x, a.data(), 2);
    std::memcpy(&y, b.data(), 2);
    return (x > y) - (x < y);
  }
  const size_t at = key == "time" ? 2 : 6, n = key == "time" ? 4 : 30;
  // Text keys compare as the program's sort does: bytes unsigned, A-Z as a-z.
  const std::string x = platform::AsciiLower(a.substr(at, n)),
                    y = platform::AsciiLower(b.substr(at, n));
  return std::memcmp(x.data(), y.data(), n);
}

int Usage() {
  std::fprintf(stderr,
               "usage: orlx_log_tool make COUNT FILE | sorted FILE KEY | same A B | text FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "make" && argc == 4) {
    std::ofstream(argv[3], std::ios::binary) << bench_support::ScheduleLog(std::atoi(argv[2]));
    return 0;
  }
  if (cmd == "sorted" && argc == 4) {
    const std::vector<std::string> r = Records(ReadAll(argv[2]));
    for (size_t i = 1; i < r.size(); ++i)
      if (Compare(r[i - 1], r[i], argv[3]) > 0) {
        std::fprintf(stderr, "records %zu and %zu are out of order\n", i, i + 1);
        return 1;
      }
    return 0;
  }
  if (cmd == "same" && argc == 4) {
    std::vector<std::string> a = Records(ReadAll(argv[2])), b = Records(ReadAll(argv[3]));
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b ? 0 : 1;
  }
  if (cmd == "text" && argc == 3) {
    logbook::DayNames names;
    logbook::FillDayNames(names);
    for (const std::string& bytes : Records(ReadAll(argv[2]))) {
      logbook::LogRecord r;
      std::memcpy(&r, bytes.data(), sizeof r);
      std::cout << logbook::EntryLine(r, names) << "\r\n";
    }
    return 0;
  }
  return Usage();
}
