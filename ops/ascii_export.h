// F6: the whole log as plain text in ORLX.TXT, one EntryLine a record,
// each ended by CR LF, bytes as stored.
#pragma once

#include "screen/program_state.h"

namespace ops {

// Replaces ORLX.TXT with lines 1 to recordCount. Records the store holds
// come from the store; any past maxRecords come from ORLX.LOG, so the text
// always holds the whole log. The entry form's currentRecord is left alone.
// In a directory that takes no new file, an existing writable ORLX.TXT is
// rewritten in place.
void ExportLog(screen::Program& p);

}  // namespace ops
