#include "ops/sort_log.h"

#include "log/log_rewrite.h"
#include "log/record_store.h"
#include "ops/search.h"
#include "platform/keyboard.h"
#include "screen/main_screen.h"

namespace ops {

namespace {

// The key of each criterion in the 66-byte record, in ascending order.
constexpr logbook::SortRequest kCriteria[] = {
    {{1, 2, logbook::kKeyInteger}},  // DAYS: the day code, a 16-bit integer
    {{3, 4, logbook::kKeyText}},     // TIME
    {{7, 30, logbook::kKeyText}},    // LOCATION-PROGRAM
};

}  // namespace

int16_t ChooseSortKey(screen::Program& p) {
  screen::ShowMessage(p, screen::kSortCriteriaMessage);
  // The frame keeps the colour the block has from the screen before.
  const int16_t choice = ChooseCriterion(p, {.choice = 0, .frameColour = {}, .f1Ends = true});
  return p.ui.keyChar == platform::kEscChar ? 0 : choice;
}

void SortLog(screen::Program& p) {
  const int16_t choice = ChooseSortKey(p);
  if (choice < 1 || choice > 3) return;
  logbook::LogBook& lb = p.log;
  screen::ShowMessageNow(p, screen::kSortingMessage);
  logbook::SortStore(lb, kCriteria[choice - 1]);
  // Every sort is written back, whatever its criterion: a later edit is
  // written at the entry's store number, which is only right while the file
  // holds the entries in the store's order.
  screen::ShowMessageNow(p, screen::kWritingSortedMessage);
  logbook::RewriteLog(lb, {});
}

}  // namespace ops
