/*
 * Edits lb.currentRecord in place, one field at a time, until F1 or ESC ends the loop. EditEntry
 * sends the day to a pick list and the three text fields to the line editor; both leave the key
 * that ended them in the shared block lb.ui, where NextField reads it to choose the next step.
 * Whatever runs between an edit and NextField must therefore leave keyScan and keyChar alone.
 */
#include "entry/entry_form.h"

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "screen/main_screen.h"
#include "ui/field_editor.h"
#include "ui/input_poll.h"
#include "ui/pick_box.h"
#include "ui/screen_output.h"

namespace entry {

namespace {

constexpr int16_t kFieldColour = screen::colour::kYellowOnBlack;
constexpr int16_t kChooserFrameColour = screen::colour::kWhiteOnBlue;

// The text fields of the form: where each sits in the entry panel and
// which part of the record it edits.
struct TextField {
  const screen::PanelPlace& place;
  char* (*field)(logbook::LogRecord&);
};
// EditEntry indexes this with f - kTimeField, so the order must follow the field numbers: station,
// field 3, is entry 1.
const TextField kTextFields[] = {
    {screen::kTimePlace, [](logbook::LogRecord& r) { return r.time; }},
    {screen::kStationPlace, [](logbook::LogRecord& r) { return r.station; }},
    {screen::kFrequencyPlace, [](logbook::LogRecord& r) { return r.frequencies; }},
};

void ShowChosenDay(logbook::LogBook& lb) {
  ui::UiBlock& b = lb.ui;
  b.top = screen::kDayPlace.row;
  b.left = screen::kDayPlace.col;
  b.textColor = kFieldColour;
  // Blanks go down first, so a short day name leaves no tail of a longer one.
  ui::PrintAt(lb.tk, std::string(size_t(screen::kDayPlace.width), ' '), b);
  ui::PrintAt(lb.tk, logbook::DayName(lb.dayNames, lb.currentRecord.day), b);
}

void EditTextField(logbook::LogBook& lb, const TextField& textField) {
  const screen::PanelPlace& f = textField.place;
  ui::UiBlock& b = lb.ui;
  b.top = f.row;
  b.left = f.col;
  b.length = f.width;
  char* field = textField.field(lb.currentRecord);
  // The keys stay inside the field; the cursor starts on its first character.
  std::string text =
      ui::EditField(lb.tk, std::string(field, size_t(f.width)), b, ui::EditFieldOptions{});
  // The record's field is exactly f.width characters without a terminator, so short text is filled
  // up with blanks and longer text is cut.
  for (int i = 0; i < f.width; ++i) field[i] = size_t(i) < text.size() ? text[size_t(i)] : ' ';
}

}  // namespace

int NextField(const ui::UiBlock& b, int f) {
  if (b.keyScan == platform::scan::kF1) return kFormValidated;
  if (b.keyChar == platform::kEnterChar) return f == kFrequencyField ? kDayField : f + 1;
  if (b.keyChar == platform::kEscChar) return kFormAborted;
  return f;
}

int16_t ChooseDay(screen::Program& p) {
  logbook::LogBook& lb = p.log;
  ui::UiBlock& b = lb.ui;
  const int16_t left = b.left, textColor = b.textColor;
  b.textColor = kFieldColour;
  b.frameColor = kChooserFrameColour;
  b.top = 5;
  b.bottom = 16;
  b.left = 62;
  b.right = 74;
  b.keepOnScreen = 0;
  b.choice = lb.currentRecord.day;
  // Element 0 is left out, so list position 1 is day code 1 and b.choice serves as the code both
  // going in and coming out.
  const std::vector<std::string> items(lb.dayNames.begin() + 1, lb.dayNames.end());
  const std::vector<std::string> exitKeys = {"\r", "\x1b", ui::ExtendedKey(platform::scan::kF1)};
  ui::PickBox(lb.tk, b, items, nullptr, exitKeys);
  const int16_t result = b.choice;
  b.left = left;
  b.textColor = textColor;
  return result;
}

bool EditEntry(screen::Program& p) {
  logbook::LogBook& lb = p.log;
  int f = kDayField;
  do {
    lb.ui.textColor = kFieldColour;
    if (f == kDayField) {
      screen::ShowMessage(p, screen::kFormMessage);
      lb.currentRecord.day = ChooseDay(p);
      ShowChosenDay(lb);
    } else {
      EditTextField(lb, kTextFields[f - kTimeField]);
    }
    // Both end states, 0 and -1, lie below kDayField, which is what stops the loop.
    f = NextField(lb.ui, f);
  } while (f >= kDayField);
  return f == kFormValidated;
}

}  // namespace entry
