// The queries of the log from the shell (orlx --list, --now, --at, --find,
// --khz, --csv, --tuned with the rig read): the entries that pass the
// filters, printed one a line, and no full-screen run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "log/log_record.h"
#include "platform/charset.h"
#include "platform/machine.h"
#include "platform/output_blocks.h"

namespace app {

// Answers the query of c from the log at logPath on m's disk, read
// straight from the file in pieces of whole records under the file's
// reader lock (every record, past any Max Records; a partial last record
// as the full-screen load reads it), without the run's lock, without
// writing and without the terminal: a log rewritten by a rename meanwhile is
// read as the old or the new one; one rewritten in place is waited for a
// little and read whole, else refused (exit 2: "ORLX.LOG is being
// rewritten"), and one whose rewrite in place was cut short is refused
// ("ORLX.LOG is half-rewritten; finish it by starting ORLX in FOLDER").
// The answer is held until the whole log is read and the lock let go, so
// a slow reader of out never keeps a rewrite waiting; a read that fails
// part-way prints nothing, and so does a file that is plainly not a log
// (logbook::LogShape; exit 2, "orlx: ORLX.LOG is not a log of ORLX: ...").
// The clock of m gives the UTC slot and day of --now, and the day of --at
// without --day, as Track Mode reads them; the text of --find is typed in
// cs. Lines go to out in cs, or as CSV in UTF-8;
// failures to err. Returns the exit code: 0 when an entry was printed, 1
// when none passed, 2 when there is no log ("orlx: no ORLX.LOG in this
// folder"), the log cannot be read or the output cannot be written.
int RunQuery(const CommandLine& c, platform::Machine& m, const platform::Charset& cs,
             const std::string& logPath, std::FILE* out, std::FILE* err);

// Puts the entries into `lines` as the query prints them, one line each as
// F3 lists it, in cs.
void PutEntryLines(const std::vector<logbook::LogRecord>& entries, const platform::Charset& cs,
                   platform::OutputBlocks& lines);

}  // namespace app
