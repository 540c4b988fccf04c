/*
 * Maps key bytes to entry actions and registers the same letters as exit keys, so the two
 * functions must change together.
 */
#include "screen/entry_keys.h"

#include "screen/rig_status.h"

namespace screen {

EntryKey EntryKeyOf(const Program& p, uint8_t ch) {
  // Tested first, so T without a rig falls through to kNone.
  if (IsTuneKey(p, ch)) return EntryKey::kTune;
  if (ch == 'H' || ch == 'h') return EntryKey::kHeard;
  if (ch == 'R' || ch == 'r') return EntryKey::kReceptions;
  return EntryKey::kNone;
}

void AddEntryKeys(Program& p, std::vector<std::string>& exitKeys) {
  if (p.rig.port) {
    exitKeys.push_back("T");
    exitKeys.push_back("t");
  }
  for (const char* key : {"H", "h", "R", "r"}) exitKeys.push_back(key);
  p.rig.entry = 0;  // every entry is reached anew
}

}  // namespace screen
