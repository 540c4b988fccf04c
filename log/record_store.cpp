/*
 * Keeps log records in an expanded-memory array reached through lb.storeHandle. CreateStore must
 * run first, since it sets the handle and maxRecords that the rest relies on. Single records are
 * copied in and out, while a block is handed out as a pointer into the mapped page. Sorting and
 * searching pass their parameters through the shared block lb.ui.
 */
#include "log/record_store.h"

#include <cmath>
#include <cstring>
#include <string>

#include "log/array_search.h"
#include "log/array_sort.h"
#include "ui/ems_access.h"

namespace logbook {

namespace {

constexpr int32_t kMinFreeBytes = 100000;

// Plain-screen output of the store's messages.
void PrintLine(LogBook& lb, const std::string& text) {
  lb.tk.m.ttyWrite(text + "\r\n");
}

}  // namespace

int32_t MaxRecordsForFreePages(int32_t freePages) {
  // Six pages give 98304 bytes, too few, so 0. Seven give 114688, so 1147 records. From 31 pages
  // on the cap of 5000 applies. A count of -1 wraps to -16384 and also gives 0.
  const int32_t freeBytes = int32_t(uint32_t(freePages) * 16384u);  // 32-bit, as the PC computes it
  if (freeBytes <= kMinFreeBytes) return 0;
  int32_t max = int32_t(std::lround(double(freeBytes) / 100.0));
  return max > kMaxRecordsCap ? kMaxRecordsCap : max;
}

void CreateStore(LogBook& lb) {
  const int32_t max = MaxRecordsForFreePages(ui::FreeExpandedPages(lb.tk));
  platform::Machine& m = lb.tk.m;
  if (max == 0) {
    m.ttyWrite("\a\a\a");
    m.screen.clear(m.screen.plainAttr);
    PrintLine(lb, kNoEmsMessage);
    m.waitForKey(5000);
    platform::Machine::endProgram(1, kNoEmsMessage);
  }
  lb.maxRecords = max;

  LogRecord fill;
  std::memset(&fill, 0, sizeof fill);
  // One element more than max, because element 0 exists too and record n sits at index n without
  // shifting.
  lb.storeHandle =
      lb.arrays.create(&fill, ArrayShape{kRecordSize, max + 1, ArrayMemory::kExpanded}, lb.ui);
  if (lb.storeHandle <= 0) {
    std::string line = "error " + std::to_string(lb.storeHandle) + " declaring array";
    PrintLine(lb, "");
    PrintLine(lb, line);
    platform::Machine::endProgram(1, line);
  }
}

int16_t ReleaseStore(LogBook& lb) {
  int16_t status = lb.arrays.release(lb.storeHandle);
  if (status != 0) {
    PrintLine(lb, "");
    PrintLine(lb, "Error " + std::to_string(status) + " while releasing array.");
  }
  return status;
}

int16_t StoreRecord(LogBook& lb, int32_t n, const LogRecord& buf) {
  return lb.arrays.put(lb.storeHandle, &n, &buf);
}

int16_t FetchRecord(LogBook& lb, int32_t n, LogRecord& buf) {
  return lb.arrays.get(lb.storeHandle, &n, &buf);
}

LogRecord* StoreBlock(LogBook& lb, int32_t n, int32_t* count, uint8_t framePage) {
  return reinterpret_cast<LogRecord*>(lb.arrays.elementRun(lb.storeHandle, n, count, framePage));
}

namespace {

// Writes the store, records first..recordCount and the key into the block.
void SetStoreRequest(LogBook& lb, const RecordKey& k, int32_t first) {
  // The block is shared, so these fields are filled anew before each sort or search.
  ui::UiBlock& b = lb.ui;
  b.arrayHandle = lb.storeHandle;
  b.auxB = k.position;
  b.length = k.length;
  b.auxC = k.kind;
  b.caseSensitive = 0;
  b.auxLongA = first;
  b.auxLongB = lb.recordCount;
}

}  // namespace

int16_t SortStore(LogBook& lb, const SortRequest& r) {
  SetStoreRequest(lb, r.key, 1);
  lb.ui.auxD = r.descending ? 1 : 0;
  // The argument types pick the array manager's overload, so this is not a recursion.
  return SortStore(lb.arrays, lb.ui);
}

int32_t FindNextMatch(LogBook& lb, const LogRecord& key, const RecordKey& k, int32_t from) {
  SetStoreRequest(lb, k, from);
  return FindNextMatch(lb.arrays, &key, lb.ui);
}

}  // namespace logbook
