// F4: the log put in order of one criterion by the store's own sort, then
// written back so that ORLX.LOG holds the entries in the store's order.
#pragma once

#include <cstdint>

#include "screen/program_state.h"

namespace ops {

// The sort criteria chooser: 1 DAYS, 2 TIME, 3 LOCATION-PROGRAM, or 0 when
// the user left with ESC.
int16_t ChooseSortKey(screen::Program& p);
// The whole F4 operation.
void SortLog(screen::Program& p);

}  // namespace ops
