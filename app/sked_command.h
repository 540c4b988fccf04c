// orlx --sked FILE: a query of a published schedule from the shell (what
// is on the air now or at another time, what starts within the next
// minutes, the import's filters), one line per broadcast of the schedule,
// and no full-screen run.
#pragma once

#include <cstdio>
#include <string>

#include "app/command_line.h"
#include "platform/charset.h"
#include "platform/machine.h"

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

}  // namespace app
