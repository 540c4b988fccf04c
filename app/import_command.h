// orlx --import: the broadcasts of a schedule added to ORLX.LOG in the
// current directory, with a report of what was done, and no full-screen run.
#pragma once

#include <cstdio>

#include "app/command_line.h"
#include "platform/disk.h"

namespace app {

// Imports on a disk for a run of emsPages free expanded-memory pages, whose
// Max Records caps the log, and reports on out (malformed lines and
// failures on err). The caller holds the run lock. Returns the exit code: 0, or 1
// when a file cannot be read or written or the schedule is over
// ops::kMaxScheduleBytes (the log is then as it was).
int RunImport(const CommandLine& c, platform::Disk& disk, int emsPages, std::FILE* out,
              std::FILE* err);

}  // namespace app
