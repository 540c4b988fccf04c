#include "log/log_io.h"

#include <algorithm>

#include "log/log_file.h"
#include "log/record_store.h"

namespace logbook {

void LoadLog(LogBook& lb) {
  LogFile file(lb.logPath);
  lb.recordCount = file.countRecords();
  // Records past maxRecords have no element in the store: they are counted
  // and kept in the file, not read.
  const int32_t held = std::min(lb.recordCount, lb.maxRecords);
  for (int32_t n = 1; n <= held; ++n) {
    file.readRecord(n, lb.currentRecord);
    StoreRecord(lb, n, lb.currentRecord);
  }
  file.close();
}

void ReadEntry(LogBook& lb, int32_t n, LogRecord& r) {
  if (n <= lb.maxRecords) {
    FetchRecord(lb, n, r);
    return;
  }
  LogFile file(lb.logPath);
  file.readRecord(n, r);
  file.close();
}

void WriteRecord(LogBook& lb, int32_t n) {
  if (n < 1) return;
  LogFile file(lb.logPath);
  file.writeRecord(n, lb.currentRecord);
  file.close();
  StoreRecord(lb, n, lb.currentRecord);
}

}  // namespace logbook
