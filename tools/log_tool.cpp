// A helper of the end-to-end tests: makes realistic logs from the shared
// broadcast schedule and checks logs the program wrote.
//
//   orlx_log_tool make COUNT FILE        a log of COUNT schedule entries
//   orlx_log_tool sorted FILE KEY        exit 0 when in order of KEY
//                                        (days, time or station)
//   orlx_log_tool same FILE1 FILE2       exit 0 when both hold the same
//                                        records, in any order
//   orlx_log_tool text FILE              the log as the export writes it
//   orlx_log_tool rcv-edit FILE N        reception N of a reception file
//                                        gets its QSL sent on 2026-12-18 and
//                                        received on 2026-12-30
//   orlx_log_tool rcv-delete FILE N      reception N goes
// The last two rewrite the file through the library, as the program's
// edits and deletions do: exit 0 when written, 1 with the problem said.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/schedule_log.h"
#include "log/log_record.h"
#include "log/reception_file.h"
#include "platform/disk.h"
#include "platform/file_error.h"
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

// Reception n of the file at path edited (QSL dates set) or deleted.
int RewriteReception(const char* path, int n, bool edit) {
  const logbook::ReceptionFile file = logbook::ParseReceptionFile(ReadAll(path));
  if (n < 1 || size_t(n) > file.records.size()) {
    std::fprintf(stderr, "%s has no reception %d\n", path, n);
    return 1;
  }
  const logbook::StoredReception& s = file.records[size_t(n) - 1];
  logbook::ReceptionChange change{n, s.bytes, std::nullopt};
  if (edit) {
    if (!s.reception) {
      std::fprintf(stderr, "reception %d is damaged: %s\n", n, s.why.c_str());
      return 1;
    }
    change.becomes = *s.reception;
    change.becomes->qslSent = logbook::CalendarDate{2026, 12, 18};
    change.becomes->qslReceived = logbook::CalendarDate{2026, 12, 30};
  }
  platform::Disk disk;
  const logbook::ReceptionWrite w = logbook::RewriteReceptions(disk, path, {&change, 1});
  if (w.ok()) return 0;
  if (!w.problem.empty())
    std::fprintf(stderr, "%s\n", w.problem.c_str());
  else
    std::fprintf(stderr, "cannot %s %s: %s\n", w.doing, path, platform::DosErrorText(w.error));
  return 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: orlx_log_tool make COUNT FILE | sorted FILE KEY | same A B | text FILE |\n"
               "       rcv-edit FILE N | rcv-delete FILE N\n");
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
  if ((cmd == "rcv-edit" || cmd == "rcv-delete") && argc == 4)
    return RewriteReception(argv[2], std::atoi(argv[3]), cmd == "rcv-edit");
  return Usage();
}
