// The tag screen shared by F2 and F7: the match list full screen, lines
// tagged with the space bar or the mouse, left with Enter or ESC, and the
// operations built on it: editing the tagged entries (F2) and deleting them
// (F7).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ops/search.h"
#include "screen/program_state.h"

namespace ops {

// The prompts of row 25, 80 characters each.
extern const std::string kEditTagPrompt;
extern const std::string kDeleteTagPrompt;

struct TagResult {
  std::vector<int16_t> tags;  // one per line: -1 tagged, 0 not
  bool escaped = false;
};

// Shows the list (the caller has saved the screen). With no line nothing
// is shown, and the key that ended the search value tells Enter from ESC.
TagResult ShowTagScreen(screen::Program& p, const MatchList& lines, const std::string& prompt);
// The record numbers of the tagged lines, in ascending order, each once.
std::vector<int32_t> TaggedRecords(const MatchList& lines, const std::vector<int16_t>& tags);

// F2: search, tag, then each tagged entry in the entry form in record
// order, written back at its own number when validated.
void TagForEdit(screen::Program& p);
// F7: search, tag, then the tagged entries dropped from ORLX.LOG and the
// store built again from the new file.
void DeleteTagged(screen::Program& p);

}  // namespace ops
