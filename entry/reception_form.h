// The reception form: one reception edited in a framed box over whatever
// screen is up (the screen under it saved and put back), field by field
// with the field editor, checked field by field, and handed to the caller
// to be made safe before the box closes.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "log/reception_record.h"
#include "screen/program_state.h"

namespace entry {

// The form's fields, in their order; the remarks take two rows of 40.
enum ReceptionField {
  kWhenField,
  kKhzField,
  kModeField,
  kStationField,
  kSinpoField,
  kRemarksField,
  kMoreRemarksField,
  kQslSentField,
  kQslReceivedField,
  kReceptionFieldCount,
};

// What the fields show, as typed (code page 437).
using ReceptionTexts = std::array<std::string, kReceptionFieldCount>;

// The texts the form opens with for r: "2026-12-22 21:05:09", its kHz,
// mode, station, SINPO, its remarks cut in two at 40, and each QSL's date
// (blank: none).
ReceptionTexts TextsOf(const logbook::Reception& r);
// Why the text of field f is no value for it ("" when it is one): a date
// and time that is no instant ("YYYY-MM-DD HH:MM:SS", the seconds may be
// left out), a kHz that is no frequency, an empty or unknown-shaped mode,
// an empty station, a SINPO that is not five digits 1 to 5 (blank is
// none), a QSL that is neither blank, N, Y nor a date YYYY-MM-DD. Pure.
std::string FieldProblem(int f, const std::string& text);
// r with the fields' values, which FieldProblem passes, taken in: the mode
// in capitals, the remarks' two rows joined (the first padded to 40 when
// the second has text), a QSL of Y dated `today`, of N or blank none.
// Language, target and strength stay as r has them. Pure.
logbook::Reception ReceptionOf(const ReceptionTexts& texts, logbook::Reception r,
                               const logbook::CalendarDate& today);

// Called with the reception once F1 found every field good: "" when it is
// safe on the disk, else the words of why not, which the form shows while
// it stays open.
using SaveReception = std::function<std::string(const logbook::Reception&)>;

// Runs the form on r over the screen of p, amid its last 25 rows (Track
// Mode's screen has 50), its title on the frame. Enter, Tab and Down go to the next field (from the
// last to the first), Up and Shift+Tab to the one before; a field whose text is no value rings the
// bell and keeps the cursor, with the reason on the form's message row. F1 checks every field (the
// first bad one takes the cursor) and hands the reception to save; ESC leaves without saving.
// Returns whether save took it; the screen comes back as it was, and the block's settings with it.
bool EditReception(screen::Program& p, logbook::Reception& r, const std::string& title,
                   const SaveReception& save);

}  // namespace entry
