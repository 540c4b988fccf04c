// orlx --import: the broadcasts of a schedule added to ORLX.LOG in the
// current directory, with a report of what was done, and no full-screen run.
#pragma once

#include <cstdio>

#include "app/command_line.h"
#include "ops/schedule_import.h"
#include "platform/disk.h"

namespace app {

// Reads the schedule of c (c.importFile; "-" is standard input) before the
// run lock is taken, so that a FIFO waiting for its writer holds no lock.
// Returns -1 with *schedule read, or exit code 1 with the failure said on
// err: the file cannot be read, is no file to read (a folder, a device),
// or is over ops::kMaxScheduleBytes.
int ReadImportSchedule(const CommandLine& c, platform::Disk& disk, ops::ScheduleText* schedule,
                       std::FILE* err);

// Imports the schedule ReadImportSchedule read on a disk for a run of
// emsPages free expanded-memory pages, whose Max Records caps the log, and
// reports on out (malformed lines and failures on err). The caller holds
// the run lock. Returns the exit code: 0; 1 when the log cannot be read
// or written (it is then as it was); 2 when the report cannot be written
// to out, with what the import wrote to the log said on err.
int RunImport(const CommandLine& c, platform::Disk& disk, const ops::ScheduleText& schedule,
              int emsPages, std::FILE* out, std::FILE* err);

}  // namespace app
