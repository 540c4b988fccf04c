#include "log/log_file.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace logbook {

void FileFailure(platform::DosError e, const char* doing, const std::string& path) {
  platform::Machine::endProgram(1, platform::DosErrorText(e),
                                std::string("cannot ") + doing + " " + path);
}

int32_t RecordCountForLength(int64_t bytes) {
  int64_t whole = bytes / kRecordSize, rest = bytes % kRecordSize;
  if (rest * 2 > kRecordSize || (rest * 2 == kRecordSize && whole % 2 == 1)) ++whole;
  return int32_t(whole);
}

std::optional<LogRecord> PartialLastRecord(std::string_view tail, int64_t totalBytes) {
  if (tail.empty() || RecordCountForLength(totalBytes) == totalBytes / kRecordSize)
    return std::nullopt;
  LogRecord r;
  char* to = reinterpret_cast<char*>(&r);
  const size_t have = std::min(tail.size(), size_t(kRecordSize));
  std::memcpy(to, tail.data(), have);
  std::fill(to + have, to + kRecordSize, ' ');
  return r;
}

std::string WholeRecordBytes(std::string_view bytes) {
  const size_t whole = bytes.size() / kRecordSize * kRecordSize;
  std::string out(bytes.substr(0, whole));
  if (const std::optional<LogRecord> last =
          PartialLastRecord(bytes.substr(whole), int64_t(bytes.size())))
    out.append(reinterpret_cast<const char*>(&*last), kRecordSize);
  return out;
}

LogFile::LogFile(platform::Disk& disk, const std::string& path) : file_(disk), path_(path) {
  Check(file_.open(path), "open", path_);
  open_ = true;
}

LogFile::~LogFile() {
  if (open_) file_.close();
}

void LogFile::check(platform::DosError e, const char* doing) {
  if (e == platform::DosError::kNone) return;
  undoWrite();
  FileFailure(e, doing, path_);
}

int64_t LogFile::length() {
  int64_t bytes = 0;
  check(file_.length(&bytes), "read");
  return bytes;
}

int32_t LogFile::countRecords() {
  return RecordCountForLength(length());
}

void LogFile::readRecord(int32_t n, LogRecord& r) {
  readRecords(n, 1, &r);
}

void LogFile::readRecords(int32_t first, int32_t count, LogRecord* out) {
  const size_t bytes = size_t(count) * kRecordSize;
  char* p = reinterpret_cast<char*>(out);
  size_t got = 0;
  check(file_.readAt(int64_t(first - 1) * kRecordSize, p, bytes, &got), "read");
  std::memset(p + got, ' ', bytes - got);
}

void LogFile::readRecordsInto(int32_t first, std::span<const Block> blocks) {
  std::vector<std::span<char>> parts;
  for (const Block& b : blocks)
    parts.emplace_back(reinterpret_cast<char*>(b.records), size_t(b.count) * kRecordSize);
  size_t got = 0;
  check(file_.readAtInto(int64_t(first - 1) * kRecordSize, parts, &got), "read");
  for (std::span<char> p : parts) {
    const size_t filled = std::min(got, p.size());
    std::memset(p.data() + filled, ' ', p.size() - filled);
    got -= filled;
  }
}

void LogFile::writeRecord(int32_t n, const LogRecord& r) {
  const int64_t at = int64_t(n - 1) * kRecordSize;
  int64_t bytes = 0;
  check(file_.length(&bytes), "write");
  // What the write changes, kept until it is on disk so that a failure can
  // put it back.
  std::string old;
  if (at < bytes) {
    old.resize(size_t(std::min<int64_t>(kRecordSize, bytes - at)));
    size_t got = 0;
    check(file_.readAt(at, old.data(), old.size(), &got), "read");
    old.resize(got);
  }
  written_ = true;
  oldLength_ = bytes;
  at_ = at;
  overwritten_ = std::move(old);
  // A damaged log can end inside the record before this one; its missing
  // bytes are written as the blanks readRecord gave for them, never left
  // as a hole of zero bytes.
  if (bytes < at) {
    const std::string blanks(size_t(at - bytes), ' ');
    check(file_.writeAt(bytes, blanks.data(), blanks.size()), "write");
  }
  check(file_.writeAt(at, &r, sizeof r), "write");
}

// As much as the disk still allows: the old bytes back, the old length,
// and both flushed. A failure here changes nothing about the ending.
void LogFile::undoWrite() {
  if (!written_) return;
  written_ = false;
  if (!overwritten_.empty()) file_.writeAt(at_, overwritten_.data(), overwritten_.size());
  file_.truncate(oldLength_);
  file_.flush();
}

void LogFile::close() {
  if (!open_) return;
  // Only what was written needs the flush; a log that was only read closes at once.
  if (written_) check(file_.flush(), "write");
  written_ = false;
  open_ = false;
  check(file_.close(), "write");
}

}  // namespace logbook
