// Search: the criteria menu, the value typed into the entry panel where the
// field sits, and the list of matching entries (at most 500, in record
// order). F2 and F7 run it before their tag screen.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "log/array_key.h"
#include "log/log_record.h"
#include "screen/program_state.h"

namespace ops {

constexpr int kMaxMatches = 500;
constexpr int16_t kDaysCriterion = 1, kTimeCriterion = 2, kStationCriterion = 3;

// The record-shaped key, all zero bytes but for the one field searched, and
// where that field lies: 1-based byte position, length (0 = to the end of
// the record) and kind.
struct SearchKey {
  logbook::LogRecord key;
  int16_t position = 0, length = 0, kind = logbook::kKeyInteger;
};
// A key of zero bytes that names no field yet (position and length 0).
SearchKey EmptySearchKey();

// Line i is the EntryLine of the i-th match followed by a hidden tail that
// ends in its record number.
using MatchList = std::vector<std::string>;

// The record number a match line carries in its last 6 characters.
int32_t MatchRecordNumber(const std::string& line);

// The criteria menu of the search and the sort: DAYS, TIME and
// LOCATION-PROGRAM in the box beside the entry panel.
struct CriteriaMenu {
  int16_t choice = 1;                  // the box's choice when it opens
  std::optional<int16_t> frameColour;  // none: the frame keeps the block's colour
  bool f1Ends = false;                 // F1 ends it too, besides Enter and ESC
};
// Shows the menu and returns the box's choice at its end (1..3 for an
// item); the key that ended it is left in keyChar/keyScan. Restores the
// block's left and textColor.
int16_t ChooseCriterion(screen::Program& p, const CriteriaMenu& menu);
// The search's menu, the highlight starting on DAYS; returns the
// highlighted criterion (1..3). Whether ESC ended it is left in keyChar.
int16_t ChooseSearchCriterion(screen::Program& p);

// Calls visit(n, record) for each stored entry whose key field equals the
// key's (letters compared without case), in record order, until visit
// returns false or the records 1..recordCount run out. A record the store
// cannot give is stepped past. Sets the block's arrayHandle, auxB, auxC,
// length, caseSensitive, auxLongA and auxLongB; the form's record is not
// touched.
using MatchVisitor = std::function<bool(int32_t n, const logbook::LogRecord& r)>;
void ForEachMatch(screen::Program& p, const SearchKey& key, const MatchVisitor& visit);
// Every stored entry whose key field equals the key's, up to 500, in record
// order (ForEachMatch).
MatchList CollectMatches(screen::Program& p, const SearchKey& key);
// Shows message `firstMessage`, asks for the criterion and the value and
// returns the matches; nothing when ESC ended the menu or the day chooser.
std::optional<MatchList> RunSearch(screen::Program& p, int16_t firstMessage);

}  // namespace ops
