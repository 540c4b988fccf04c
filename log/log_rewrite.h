// Full rewrites of ORLX.LOG from the record store, for the sort and the
// deletion. The new log is written beside the old one and takes its place
// only when it is complete on disk, or copied over it from a journal where a
// new file would change the user's links or owner (platform::ReplacementFile),
// so a failure half-way (a full disk) leaves the old log whole or, for a
// journal, the new one at the next start.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "log/log_book.h"
#include "platform/replacement_file.h"

namespace logbook {

// Writes a new ORLX.LOG numbered from 1 without gaps: elements 1 to
// min(recordCount, maxRecords) of the store in store order, then the
// records past maxRecords as the old file holds them, leaving out every
// record number in leaveOut (empty for a sort; numbers outside 1 to
// recordCount are ignored), leaving the entry form's currentRecord alone.
// Returns the number of records written;
// recordCount, the store and the screen are the caller's to bring up to
// date. A failing file operation ends the program with the old log whole,
// or, when it failed while a journal was copied over the log, with the
// journal left for the next start to finish.
int32_t RewriteLog(LogBook& lb, std::span<const int32_t> leaveOut);

// Adds records at the end of a log by writing it anew in the same safe way,
// for a caller without a running program: the records of oldBytes (the log
// as it was read; a damaged, partial last record is made whole with blanks
// as it reads, stray bytes after the last record are dropped), then the new
// ones, on a disk. The failure comes back, with the old log whole (or a
// journal left, platform::JournalLeft), and *failedFile (when given) the
// file that failed: path, or its journal.
platform::DosError AppendByRewrite(platform::Disk& disk, const std::string& path,
                                   std::string_view oldBytes, std::span<const LogRecord> records,
                                   std::string* failedFile = nullptr);

}  // namespace logbook
