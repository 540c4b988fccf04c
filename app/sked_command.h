// orlx --sked FILE: a query of a published schedule from the shell (what
// is on the air now or at another time, what starts within the next
// minutes, the import's filters), one line per broadcast of the schedule,
// and no full-screen run.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "ops/schedule_import.h"
#include "ops/schedule_query.h"
#include "ops/sked_places.h"
#include "platform/charset.h"
#include "platform/machine.h"
#include "platform/output_blocks.h"

namespace app {

// Answers the schedule query of c: reads the schedule (c.sked.file, or
// skedFromEnvironment when that is empty; both empty is exit 2) with the
// import's parser, and the log at logPath for the marks (a missing log
// marks nothing). The clock of m gives the UTC instant of --now, --next
// and --at (its date; --day DAY is the next such day from today, today
// included). With c.query.tunedHz (--tuned, the rig read), only lines
// within 1 kHz of it. Lines go to out in cs, or as CSV in UTF-8; malformed lines
// are counted on err. Returns 0 when a line was printed, 1 when none
// passed, 2 when the schedule cannot be read or is not one, the log
// cannot be read, or the output cannot be written (the reason on err).
int RunSked(const CommandLine& c, platform::Machine& m, const platform::Charset& cs,
            const std::string& skedFromEnvironment, const std::string& logPath, std::FILE* out,
            std::FILE* err);

// The filters of c's words that ask no time: the import's, --find on
// "ITU - Station" (in cs) and --tuned's kHz within 1 kHz.
ops::SkedFilter SkedWordsFilter(const CommandLine& c, const platform::Charset& cs);

// What a schedule query reads, once: the schedule, the name its messages
// give it, and the log's bytes for the marks (empty: no log).
struct SkedInputs {
  ops::ScheduleText schedule;
  std::string name;
  std::string log;
};
// Reads them as RunSked does: -1 when both are read, else 2 with the
// reason on err (no file named, one that cannot be read or is too large,
// a log that cannot be read or is not a log).
int ReadSkedInputs(const CommandLine& c, platform::Disk& disk,
                   const std::string& skedFromEnvironment, const std::string& logPath,
                   SkedInputs* in, std::FILE* err);

// Puts the answer's lines into `lines` as PrintSkedAnswer prints them;
// with places (one for each row, ops::PlacesOfRows), each line and CSV row
// gets its place's columns.
void PutSkedLines(const CommandLine& c, const ops::SkedAnswer& answer, const platform::Charset& cs,
                  platform::OutputBlocks& lines,
                  const std::vector<ops::SkedPlace>* places = nullptr);

// Says the malformed lines of an answer on err, as RunSked does, unless -s.
void ReportSkedMalformed(const CommandLine& c, const ops::SkedAnswer& answer,
                         const std::string& name, const platform::Charset& cs, std::FILE* err);

// Prints an answer as RunSked does: its lines laid out together in cs (CSV
// with c.query.csv), with places as PutSkedLines takes them. Returns 0
// when a line was printed, 1 when none, 2 when the text is not a schedule
// or the output cannot be written.
int PrintSkedAnswer(const CommandLine& c, const ops::SkedAnswer& answer, const std::string& name,
                    const platform::Charset& cs, std::FILE* out, std::FILE* err,
                    const std::vector<ops::SkedPlace>* places = nullptr);

}  // namespace app
