#include "ops/sort_log.h"

#include "log/log_rewrite.h"
#include "log/record_store.h"
#include "platform/keyboard.h"
#include "screen/main_screen.h"
#include "ui/input_poll.h"
#include "ui/pick_box.h"

namespace ops {

namespace {

constexpr int16_t kSortingMessage = 4, kWritingMessage = 11, kChooseMessage = 13;
constexpr int16_t kChooserColour = 14;  // yellow on black

// The key of each criterion in the 66-byte record, in ascending order.
constexpr logbook::SortRequest kCriteria[] = {
    {{1, 2, logbook::kKeyInteger}},  // DAYS: the day code, a 16-bit integer
    {{3, 4, logbook::kKeyText}},     // TIME
    {{7, 30, logbook::kKeyText}},    // LOCATION-PROGRAM
};

}  // namespace

int16_t ChooseSortKey(screen::Program& p) {
  ui::UiBlock& b = p.ui;
  const int16_t left = b.left, textColor = b.textColor;
  screen::ShowMessage(p, kChooseMessage);
  b.textColor = kChooserColour;
  b.top = 10;
  b.bottom = 14;
  b.left = 55;
  b.right = 75;
  b.keepOnScreen = 0;
  b.choice = 0;
  ui::PickBox(p.tk, b, {"DAYS", "TIME", "LOCATION-PROGRAM"}, nullptr,
              {"\r", "\x1b", ui::ExtendedKey(platform::scan::kF1)});
  const int16_t result = b.keyChar == platform::kEscChar ? 0 : b.choice;
  b.left = left;
  b.textColor = textColor;
  return result;
}

void SortLog(screen::Program& p) {
  const int16_t choice = ChooseSortKey(p);
  if (choice < 1 || choice > 3) return;
  logbook::LogBook& lb = p.log;
  screen::ShowMessageNow(p, kSortingMessage);
  logbook::SortStore(lb, kCriteria[choice - 1]);
  // Every sort is written back, whatever its criterion: a later edit is
  // written at the entry's store number, which is only right while the file
  // holds the entries in the store's order.
  screen::ShowMessageNow(p, kWritingMessage);
  logbook::RewriteLog(lb, {});
}

}  // namespace ops
