// The receptions in the full-screen program: H logs a reception of an
// entry in the reception form, filled from the clock, the rig and the
// entry; R lists the receptions of ORLX.RCV, newest first, to edit or
// delete one. Both open over whatever screen they were pressed on and put
// it back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "log/reception_file.h"
#include "screen/entry_keys.h"
#include "screen/program_state.h"
#include "screen/rig_status.h"

namespace ops {

// The reception H opens the form with: heard now (the true UTC clock), the
// station of record `record` (0: none, blank) and its first frequency; with
// a rig that answers, its frequency, mode and strength instead (mode AM
// otherwise). While the rig is read, row (0-based) says so.
logbook::Reception NewReception(screen::Program& p, int32_t record, int row);
// H: the form on NewReception; validated, the reception is added to
// ORLX.RCV before the form closes.
void LogReception(screen::Program& p, int32_t record, int row);
// R: the receptions, newest first, in the list's look over the screen's
// last 25 rows (all of them but in Track Mode, whose 50 rows a 25-row
// terminal shows the last 25 of); Enter edits one in the form, Del deletes
// one after a Y, ESC goes back. The file is read anew each time the list is
// shown.
void ShowReceptions(screen::Program& p);
// The entry letters of a list on record `record`: T tunes it and reports
// through `reports` (nothing without them), H logs a reception of it, R
// lists the receptions, row (0-based) taking what they report. While the
// form or the list is open, the screen's own reports of a tuning wait.
void ActOnEntryKey(screen::Program& p, screen::TuneReports* reports, screen::EntryKey key,
                   int32_t record, int row);

// The whole records of a file in the list's order: newest heard first, of
// two heard in the same second the later record first. Damaged ones are
// left out.
std::vector<const logbook::StoredReception*> NewestFirst(const logbook::ReceptionFile& file);

// The prompt of a deletion.
constexpr const char* kDeleteReceptionPrompt = "Delete this reception? (Y/N)";

}  // namespace ops
