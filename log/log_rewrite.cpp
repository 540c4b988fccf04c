#include "log/log_rewrite.h"

#include <algorithm>
#include <string>
#include <vector>

#include "log/log_file.h"
#include "log/record_store.h"
#include "platform/replacement_file.h"

namespace logbook {

namespace {

// Records gathered for one write to the new file, and read at a time from
// the old one: 64 KiB and a little.
constexpr int32_t kChunkRecords = 1000;

// The new file, filled a chunk at a time.
class NewLog {
 public:
  NewLog(platform::Disk& disk, const std::string& path, platform::RunLock* lock)
      : path_(path), lock_(lock), out_(disk) {
    check(out_.open(path));
    chunk_.reserve(size_t(kChunkRecords) * kRecordSize);
  }

  void add(const LogRecord& r) {
    chunk_.append(reinterpret_cast<const char*>(&r), sizeof r);
    ++written_;
    if (chunk_.size() >= size_t(kChunkRecords) * kRecordSize) flush();
  }

  // Puts the new file in the old one's place; returns the records written.
  int32_t finish() {
    flush();
    check(out_.commit(lock_));
    return written_;
  }

 private:
  void flush() {
    check(out_.write(chunk_));
    chunk_.clear();
  }
  // A failure names the file that failed: the log, or its journal.
  void check(platform::DosError e) {
    if (e != platform::DosError::kNone) FileFailure(e, "write", out_.failedFile(path_));
  }

  std::string path_;
  platform::RunLock* lock_;
  platform::ReplacementFile out_;  // thrown away unless finished
  std::string chunk_;
  int32_t written_ = 0;
};

}  // namespace

int32_t RewriteLog(LogBook& lb, std::span<const int32_t> leaveOut) {
  const int32_t count = std::max(lb.recordCount, 0);
  std::vector<bool> left(size_t(count) + 1);
  for (int32_t n : leaveOut)
    if (n >= 1 && n <= count) left[size_t(n)] = true;

  NewLog out(lb.disk, lb.logPath, lb.runLock);
  const int32_t held = std::min(count, lb.maxRecords);
  LogRecord r = BlankRecord();
  for (int32_t n = 1; n <= held; ++n) {
    if (left[size_t(n)]) continue;
    FetchRecord(lb, n, r);
    out.add(r);
  }

  // Records the store has no element for are copied from the old log, which
  // stays where it is until the new one replaces it.
  if (count > held) {
    LogFile old(lb.disk, lb.logPath);
    std::vector<LogRecord> chunk(static_cast<size_t>(kChunkRecords));
    for (int32_t first = held + 1; first <= count; first += kChunkRecords) {
      const int32_t k = std::min(kChunkRecords, count - first + 1);
      old.readRecords(first, k, chunk.data());
      for (int32_t i = 0; i < k; ++i)
        if (!left[size_t(first + i)]) out.add(chunk[size_t(i)]);
    }
    old.close();
  }
  return out.finish();
}

platform::DosError AppendByRewrite(platform::Disk& disk, const std::string& path,
                                   std::string_view oldBytes, std::span<const LogRecord> records,
                                   std::string* failedFile) {
  using platform::DosError;
  const std::string old = WholeRecordBytes(oldBytes);
  platform::ReplacementFile out(disk);  // thrown away unless committed
  const std::string_view added(reinterpret_cast<const char*>(records.data()), records.size_bytes());
  DosError e = out.open(path);
  if (e == DosError::kNone) e = out.write(old);
  if (e == DosError::kNone) e = out.write(added);
  if (e == DosError::kNone) e = out.commit();
  if (e != DosError::kNone && failedFile) *failedFile = out.failedFile(path);
  return e;
}

}  // namespace logbook
