// ORLX.LOG: headerless 66-byte records, opened for random access inside each
// operation and closed (flushed to disk) before the operation goes on. A
// failing file operation ends the program with the words ORLX has for the
// failure ("Disk full", platform::DosErrorText).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "log/log_record.h"
#include "platform/random_file.h"

namespace logbook {

constexpr const char* kLogFileName = "ORLX.LOG";
constexpr const char* kExportFileName = "ORLX.TXT";

// Ends the program with the error words of a failed file operation; what
// was being done ("write") and the file's name are told once the terminal
// is back, as "cannot write ORLX.LOG".
[[noreturn]] void FileFailure(platform::DosError e, const char* doing, const std::string& path);
// FileFailure unless e is DosError::kNone.
inline void Check(platform::DosError e, const char* doing, const std::string& path) {
  if (e != platform::DosError::kNone) FileFailure(e, doing, path);
}

// Records in a file of the given length: length / 66 rounded to the nearest
// whole number, an exact half to the even neighbour.
int32_t RecordCountForLength(int64_t bytes);
// The last record of a log `totalBytes` long that ends in `tail`, the
// bytes past its last whole record (fewer than 66): that record with its
// missing bytes blank when RecordCountForLength counts it, nothing when it
// does not (and for an empty tail).
std::optional<LogRecord> PartialLastRecord(std::string_view tail, int64_t totalBytes);
// A log's bytes as the records RecordCountForLength counts in them: the
// whole records, then the partial last one completed with blanks when it
// counts (PartialLastRecord).
std::string WholeRecordBytes(std::string_view bytes);

class LogFile {
 public:
  // Opens the log at path on a disk (which outlives it), creating it empty
  // if missing.
  LogFile(platform::Disk& disk, const std::string& path);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // The file's length in bytes.
  int64_t length();
  // The records the file holds (RecordCountForLength of its length).
  int32_t countRecords();
  // Record n (1-based); bytes past the end of the file read as blanks.
  void readRecord(int32_t n, LogRecord& r);
  // Records first to first + count - 1 into out[0..count - 1], in one read.
  void readRecords(int32_t first, int32_t count, LogRecord* out);
  // Records from first on into the blocks in turn, in as few reads as the
  // system allows; bytes past the end of the file read as blanks.
  struct Block {
    LogRecord* records;
    int32_t count;
  };
  void readRecordsInto(int32_t first, std::span<const Block> blocks);
  // Writing record count + 1 appends; bytes missing before record n (a
  // damaged, partial last record) are written as blanks. When the write or
  // the flush at close fails, the file is put back as it was before the
  // write (its old length, the old bytes of the record) before the
  // program ends, so no part of a record is left behind.
  void writeRecord(int32_t n, const LogRecord& r);
  // Closes the file, flushing it first when it was written; a failing
  // flush ends the program with the last write undone, a failing close
  // ends it as it is.
  void close();

 private:
  // Ends the program on a failure, putting back the last write first.
  void check(platform::DosError e, const char* doing);
  void undoWrite();

  platform::RandomFile file_;
  std::string path_;
  bool open_ = false;
  // The last write until it is on disk: the length before it and the bytes
  // it overwrote at `at`.
  bool written_ = false;
  int64_t oldLength_ = 0, at_ = 0;
  std::string overwritten_;
};

}  // namespace logbook
