// Loading ORLX.LOG into the record store, and writing single records to the
// file and the store, in that order.
#pragma once

#include <cstdint>

#include "log/log_book.h"

namespace logbook {

// Sets recordCount from the file size and stores records 1 to recordCount
// (at most maxRecords of them; the rest stay in the file only). The entry
// form's currentRecord is left alone.
void LoadLog(LogBook& lb);

// Reads ORLX.LOG through and ends the program as a failing file operation
// does (exit 1, the words told once the terminal is back: NotALogSubject
// and NotALogReason) when it is plainly not a log (LogShape); writes
// nothing either way. Any other log, a damaged one too, is left for
// LoadLog.
void RefuseNotALog(LogBook& lb);

// Reads record n into r: from the store when it holds it, else (records
// past maxRecords, from a log written with more memory) from ORLX.LOG.
void ReadEntry(LogBook& lb, int32_t n, LogRecord& r);

// Writes r as record n (1 or more) of ORLX.LOG, on disk before it goes on,
// then as element n of the store; an n below 1 writes nothing. The caller
// redraws the status line.
void WriteRecord(LogBook& lb, int32_t n, const LogRecord& r);

}  // namespace logbook
