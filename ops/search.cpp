/*
 * Searches the log by one criterion (day, time or station text) and gives the matches as lines for
 * a list. RunSearch asks for the criterion and its value and puts them into a SearchKey: the
 * value, and the position, length and kind to compare by. CollectMatches walks the log with that
 * key through ForEachMatch and ends each line with its record number, which MatchRecordNumber
 * reads back from a line. The steps share p.ui: the prompts set its fields, and its keyChar tells
 * whether Escape ended one.
 */
#include "ops/search.h"

#include <cstring>

#include "entry/entry_form.h"
#include "log/array_key.h"
#include "log/record_store.h"
#include "platform/keyboard.h"
#include "screen/main_screen.h"
#include "ui/field_editor.h"
#include "ui/input_poll.h"
#include "ui/pick_box.h"
#include "ui/screen_output.h"

namespace ops {

namespace {

constexpr int16_t kMenuTextColour = screen::colour::kYellowOnBlack;
constexpr int16_t kMenuFrameColour = screen::colour::kWhiteOnBlue;
constexpr int kHiddenTailBlanks = 14;
// Positions in the record count bytes from 1: the day takes 1 and 2, the time 3 to 6, the station
// text starts at 7.
constexpr int kTimeKeyPosition = 3, kStationKeyPosition = 7;
constexpr int kStationValueLength = 25;

// Types the value of a text criterion, at most `length` characters, into
// the entry panel where the field sits and puts it, blank-filled, into
// `field`. Returns the length of the value without its blanks at both ends;
// the key is compared from the field's first character over that many
// bytes, so leading blanks stay in place.
template <size_t N>
int16_t TypeSearchValue(screen::Program& p, char (&field)[N], const screen::PanelPlace& place,
                        int16_t length) {
  ui::UiBlock& b = p.ui;
  b.top = place.row;
  b.left = place.col;
  b.length = length;
  // The field holds NUL characters: it starts empty, its free places blank.
  const std::string text =
      ui::EditField(p.tk, std::string(size_t(length), '\0'), b, ui::EditFieldOptions{});
  logbook::SetField(field, text);
  return int16_t(ui::Trim(std::string_view(field, N)).size());
}

}  // namespace

SearchKey EmptySearchKey() {
  SearchKey k;
  std::memset(&k.key, 0, sizeof k.key);
  return k;
}

// Reads the last six characters: for record 42 they are four blanks and "42", and strtol skips the
// blanks. A line too short gives 0, which is no record number, as these start at 1.
int32_t MatchRecordNumber(const std::string& line) {
  if (line.size() < 6) return 0;
  return int32_t(std::strtol(line.substr(line.size() - 6).c_str(), nullptr, 10));
}

int16_t ChooseCriterion(screen::Program& p, const CriteriaMenu& menu) {
  ui::UiBlock& b = p.ui;
  // Only these two are put back at the end; the other fields set here keep the menu's values.
  const int16_t left = b.left, textColor = b.textColor;
  b.top = 10;
  b.bottom = 14;
  b.left = 55;
  b.right = 75;
  b.textColor = kMenuTextColour;
  if (menu.frameColour) b.frameColor = *menu.frameColour;
  b.choice = menu.choice;
  b.keepOnScreen = 0;
  std::vector<std::string> exitKeys = {"\r", "\x1b"};
  if (menu.f1Ends) exitKeys.push_back(ui::ExtendedKey(platform::scan::kF1));
  ui::PickBox(p.tk, b, {"DAYS", "TIME", "LOCATION-PROGRAM"}, nullptr, exitKeys);
  const int16_t result = b.choice;
  b.left = left;
  b.textColor = textColor;
  return result;
}

int16_t ChooseSearchCriterion(screen::Program& p) {
  return ChooseCriterion(p, {.choice = 1, .frameColour = kMenuFrameColour, .f1Ends = false});
}

// Visits matches in ascending record order until the visitor returns false. One record buffer
// serves all visits, so a visitor must copy what it wants to keep.
void ForEachMatch(screen::Program& p, const SearchKey& key, const MatchVisitor& visit) {
  logbook::LogBook& lb = p.log;
  logbook::LogRecord entry = logbook::BlankRecord();
  int32_t from = 1;
  for (;;) {
    const int32_t r =
        logbook::FindNextMatch(lb, key.key, {key.position, key.length, key.kind}, from);
    if (r == logbook::kNoMatch) break;
    if (r >= 1) {
      logbook::FetchRecord(lb, r, entry);
      if (!visit(r, entry)) break;
      // Searching on from the record after the match keeps the same one from being found forever.
      from = r + 1;
    } else if (++from > lb.recordCount) {
      break;  // a store failure: step past it
    }
  }
}

MatchList CollectMatches(screen::Program& p, const SearchKey& key) {
  MatchList lines;
  ForEachMatch(p, key, [&](int32_t n, const logbook::LogRecord& r) {
    lines.push_back(logbook::EntryLine(r, p.log.dayNames) + std::string(kHiddenTailBlanks, ' ') +
                    " " + std::to_string(n));
    // Tested after the line is added, so the list stops at exactly kMaxMatches lines.
    return int(lines.size()) < kMaxMatches;
  });
  return lines;
}

// Nothing means Escape at the criterion or day prompt; a search without matches gives an empty
// list instead.
std::optional<MatchList> RunSearch(screen::Program& p, int16_t firstMessage) {
  screen::ShowMessage(p, firstMessage);
  const int16_t criterion = ChooseSearchCriterion(p);
  if (p.ui.keyChar == platform::kEscChar) return std::nullopt;
  SearchKey k = EmptySearchKey();
  switch (criterion) {
    case kDaysCriterion:
      screen::ShowMessage(p, screen::kDayMessage);
      k.key.day = entry::ChooseDay(p);
      if (p.ui.keyChar == platform::kEscChar) return std::nullopt;
      // The day is compared as a two-byte integer at the record's start, not as text.
      k.position = 1;
      k.length = 2;
      k.kind = logbook::kKeyInteger;
      break;
    case kTimeCriterion:
      screen::ShowMessage(p, screen::kTimeMessage);
      k.length = TypeSearchValue(p, k.key.time, screen::kTimePlace, screen::kTimePlace.width);
      k.position = kTimeKeyPosition;
      k.kind = logbook::kKeyText;
      break;
    default:
      screen::ShowMessage(p, screen::kStationMessage);
      k.length = TypeSearchValue(p, k.key.station, screen::kStationPlace, kStationValueLength);
      k.position = kStationKeyPosition;
      k.kind = logbook::kKeyText;
      break;
  }
  return CollectMatches(p, k);
}

}  // namespace ops
