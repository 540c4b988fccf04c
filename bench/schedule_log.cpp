#include "schedule_log.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "log/log_record.h"

namespace bench_support {

namespace {

std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream s(line);
  std::string part;
  while (std::getline(s, part, ';')) parts.push_back(part);
  return parts;
}

int16_t DayCode(const std::string& days) {
  static const std::map<std::string, int16_t> kDays = {{"", logbook::kDaily},
                                                       {"Mo-Fr", logbook::kWeekdays},
                                                       {"SaSu", logbook::kWeekends},
                                                       {"Su", 1},
                                                       {"Mo", 2},
                                                       {"Tu", 3},
                                                       {"We", 4},
                                                       {"Th", 5},
                                                       {"Fr", 6},
                                                       {"Sa", 7}};
  auto it = kDays.find(days);
  return it == kDays.end() ? logbook::kDaily : it->second;
}

// Latin-1 letters the code page has keep their letter; others become '?'.
std::string ToCp437(const std::string& latin1) {
  static const std::map<unsigned char, char> kMap = {
      {0xE9, '\x82'}, {0xE1, '\xA0'}, {0xE4, '\x84'}, {0xF6, '\x94'}, {0xFC, '\x81'},
      {0xC5, '\x8F'}, {0xE5, '\x86'}, {0xE7, '\x87'}, {0xF1, '\xA4'}, {0xED, '\xA1'},
      {0xF3, '\xA2'}, {0xFA, '\xA3'}, {0xC9, '\x90'}, {0xD6, '\x99'}, {0xDC, '\x9A'}};
  std::string out;
  for (unsigned char c : latin1) {
    if (c < 128) {
      out += char(c);
      continue;
    }
    auto it = kMap.find(c);
    out += it == kMap.end() ? '?' : it->second;
  }
  return out;
}

std::vector<logbook::LogRecord> ScheduleEntries() {
  std::vector<logbook::LogRecord> entries;
  const char* dir = std::getenv("ORLX_TEST_DATA");
  const std::string path = std::string(dir ? dir : ORLX_DATA_DIR) + "/sked-a25.csv";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Figures from made-up entries would mean nothing: stop here.
    std::fprintf(stderr, "benchmark: the broadcast schedule %s cannot be read\n", path.c_str());
    std::exit(1);
  }
  std::string line;
  std::getline(in, line);  // the column header
  // One entry per broadcast: station, start time and days; frequencies joined.
  std::map<std::tuple<std::string, std::string, std::string>, size_t> index;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = Split(line);
    if (f.size() < 5 || f[1].size() < 4) continue;
    const std::string start = f[1].substr(0, 4);
    const std::string station = ToCp437(f[3] + " - " + f[4]);
    auto key = std::make_tuple(station, start, f[2]);
    auto it = index.find(key);
    if (it != index.end()) {
      logbook::LogRecord& r = entries[it->second];
      std::string freqs = logbook::FieldText(r.frequencies);
      freqs = freqs.substr(0, freqs.find_last_not_of(' ') + 1) + " " + f[0];
      logbook::SetField(r.frequencies, freqs);
      continue;
    }
    logbook::LogRecord r = logbook::BlankRecord();
    r.day = DayCode(f[2]);
    logbook::SetField(r.time, start);
    logbook::SetField(r.station, station);
    logbook::SetField(r.frequencies, f[0]);
    index.emplace(key, entries.size());
    entries.push_back(r);
  }
  if (entries.empty()) {
    std::fprintf(stderr, "benchmark: the broadcast schedule %s holds no entries\n", path.c_str());
    std::exit(1);
  }
  return entries;
}

}  // namespace

std::string ScheduleLog(int count) {
  static const std::vector<logbook::LogRecord> entries = ScheduleEntries();
  std::string log;
  for (int i = 0; i < count; ++i) {
    const logbook::LogRecord& r = entries[size_t(i) % entries.size()];
    log.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return log;
}

}  // namespace bench_support
