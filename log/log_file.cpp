#include "log/log_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace logbook {

void FileFailure(platform::DosError e) {
  platform::Machine::endProgram(1, platform::DosErrorText(e));
}

int32_t RecordCountForLength(int64_t bytes) {
  int64_t whole = bytes / kRecordSize, rest = bytes % kRecordSize;
  if (rest * 2 > kRecordSize || (rest * 2 == kRecordSize && whole % 2 == 1)) ++whole;
  return int32_t(whole);
}

LogFile::LogFile(const std::string& path) {
  Check(file_.open(path));
  open_ = true;
}

LogFile::~LogFile() {
  if (open_) file_.close();
}

int32_t LogFile::countRecords() {
  int64_t bytes = 0;
  Check(file_.length(&bytes));
  return RecordCountForLength(bytes);
}

void LogFile::readRecord(int32_t n, LogRecord& r) {
  readRecords(n, 1, &r);
}

void LogFile::readRecords(int32_t first, int32_t count, LogRecord* out) {
  const size_t bytes = size_t(count) * kRecordSize;
  char* p = reinterpret_cast<char*>(out);
  size_t got = 0;
  Check(file_.readAt(int64_t(first - 1) * kRecordSize, p, bytes, &got));
  std::memset(p + got, ' ', bytes - got);
}

void LogFile::readRecordsInto(int32_t first, std::span<const Block> blocks) {
  std::vector<std::span<char>> parts;
  for (const Block& b : blocks)
    parts.emplace_back(reinterpret_cast<char*>(b.records), size_t(b.count) * kRecordSize);
  size_t got = 0;
  Check(file_.readAtInto(int64_t(first - 1) * kRecordSize, parts, &got));
  for (std::span<char> p : parts) {
    const size_t filled = std::min(got, p.size());
    std::memset(p.data() + filled, ' ', p.size() - filled);
    got -= filled;
  }
}

void LogFile::writeRecord(int32_t n, const LogRecord& r) {
  const int64_t at = int64_t(n - 1) * kRecordSize;
  // A damaged log can end inside the record before this one; its missing
  // bytes are written as the blanks readRecord gave for them, never left
  // as a hole of zero bytes.
  int64_t bytes = 0;
  Check(file_.length(&bytes));
  if (bytes < at) {
    const std::string blanks(size_t(at - bytes), ' ');
    Check(file_.writeAt(bytes, blanks.data(), blanks.size()));
  }
  Check(file_.writeAt(at, &r, sizeof r));
}

void LogFile::close() {
  if (!open_) return;
  open_ = false;
  Check(file_.close());
}

}  // namespace logbook
