#include "log/log_io.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "log/log_file.h"
#include "log/log_shape.h"
#include "log/record_store.h"
#include "platform/expanded_memory.h"
#include "platform/machine.h"

namespace logbook {

void LoadLog(LogBook& lb) {
  LogFile file(lb.disk, lb.logPath);
  lb.recordCount = file.countRecords();
  // Records past maxRecords have no element in the store: they are counted
  // and kept in the file, not read.
  const int32_t held = std::min(lb.recordCount, lb.maxRecords);
  // The file is read straight into the store, four pages of it (the whole
  // frame) at a time: a few large reads instead of one for every record.
  for (int32_t n = 1; n <= held;) {
    std::array<LogFile::Block, platform::ems::kFramePages> blocks;
    size_t k = 0;
    for (int32_t next = n; k < blocks.size() && next <= held; ++k) {
      int32_t run = held - next + 1;
      LogRecord* at = StoreBlock(lb, next, &run, uint8_t(k));
      if (!at) break;
      blocks[k] = {at, run};
      next += run;
    }
    if (k == 0) {
      // A store that cannot give its memory takes the record on its own.
      LogRecord r;
      file.readRecord(n, r);
      StoreRecord(lb, n++, r);
      continue;
    }
    file.readRecordsInto(n, std::span(blocks.data(), k));
    for (size_t i = 0; i < k; ++i) n += blocks[i].count;
  }
  file.close();
}

void RefuseNotALog(LogBook& lb) {
  LogFile file(lb.disk, lb.logPath);
  const int64_t bytes = file.length();
  // 4 KB of records at a time, on the stack; the load then reads the file
  // again, straight into the store.
  constexpr int32_t kRecords = 62;
  LogRecord chunk[kRecords];
  LogShape shape;
  for (int64_t at = 0; at < bytes; at += int64_t(kRecords) * kRecordSize) {
    file.readRecords(int32_t(at / kRecordSize) + 1, kRecords, chunk);
    const int64_t got = std::min<int64_t>(bytes - at, int64_t(sizeof chunk));
    shape.add(std::string_view(reinterpret_cast<const char*>(chunk), size_t(got)));
  }
  file.close();
  if (shape.notALog())
    platform::Machine::endProgram(1, NotALogReason(shape), NotALogSubject(lb.logPath));
}

void ReadEntry(LogBook& lb, int32_t n, LogRecord& r) {
  if (n <= lb.maxRecords) {
    FetchRecord(lb, n, r);
    return;
  }
  LogFile file(lb.disk, lb.logPath);
  file.readRecord(n, r);
  file.close();
}

void WriteRecord(LogBook& lb, int32_t n, const LogRecord& r) {
  if (n < 1) return;
  LogFile file(lb.disk, lb.logPath);
  file.writeRecord(n, r);
  file.close();
  StoreRecord(lb, n, r);
}

}  // namespace logbook
