// The record store: every entry of the log in one array in expanded memory,
// element n holding record n. MaxRecords follows from the free memory.
#pragma once

#include <cstdint>

#include "log/array_key.h"
#include "log/array_manager.h"
#include "log/log_book.h"

namespace logbook {

constexpr int32_t kMaxRecordsCap = 5000;
constexpr const char* kNoEmsMessage = "This Programs requires EMS (LIM3.2 or higher) to run !!";

// MaxRecords for a free page count (-1 when there is no expanded memory);
// 0 when there is too little memory to run.
int32_t MaxRecordsForFreePages(int32_t freePages);

// Sizes the store from the free expanded memory (sets maxRecords) and
// declares it, elements 0..maxRecords all zero bytes (storeHandle). Writes
// lb.ui's auxA, auxB and auxLongA. Does not return when it fails: with too
// little memory it shows kNoEmsMessage for 5 seconds, and when the array
// cannot be declared it prints "error <status> declaring array" (a kArray*
// status of log/array_manager.h); either way the program ends with 1.
void CreateStore(LogBook& lb);
// Frees the store. Returns kArrayOk, or kArrayNoSuchArray (after printing
// "Error -1 while releasing array.") when there was none.
int16_t ReleaseStore(LogBook& lb);
// Copies buf into record n of the store / record n into buf. n runs from 0
// to maxRecords (record 0 is never a log entry). Returns kArrayOk,
// kArrayBadArgument for n out of range, kArrayNoSuchArray without a store or
// kArrayMapFailed when its page cannot be mapped; on failure neither the
// store nor buf changes.
int16_t StoreRecord(LogBook& lb, int32_t n, const LogRecord& buf);
int16_t FetchRecord(LogBook& lb, int32_t n, LogRecord& buf);
// Elements n to n + *count - 1 in place in the store, for loading many at
// once, seen through the given frame page (0 to 3): *count comes back cut to
// those that share element n's page (0, and nullptr, when the store cannot
// give element n).
LogRecord* StoreBlock(LogBook& lb, int32_t n, int32_t* count, uint8_t framePage);

// A key of the store's sort and search: its 1-based byte position in the
// record, its length (0: to the end of the record for text, the whole record
// for a number) and its kind (kKeyInteger, kKeyFloating, kKeyText); text
// compares with A-Z as a-z.
struct RecordKey {
  int16_t position = 1, length = 0, kind = kKeyText;
};
struct SortRequest {
  RecordKey key;
  bool descending = false;
};

// The store's sort of records 1..recordCount and its search of records
// from..recordCount for `key`'s value of the key, written into lb.ui as
// log/array_sort.h and log/array_search.h read it (arrayHandle, auxB,
// length, auxC, auxD, auxLongA, auxLongB, caseSensitive); their results.
int16_t SortStore(LogBook& lb, const SortRequest& r);
int32_t FindNextMatch(LogBook& lb, const LogRecord& key, const RecordKey& k, int32_t from);

}  // namespace logbook
