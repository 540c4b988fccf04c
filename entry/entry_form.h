// The entry form: currentRecord edited in place in the four fields of the
// main screen's entry panel. The day is picked from the day names, the three
// text fields are typed with the field editor.
#pragma once

#include <cstdint>

#include "screen/program_state.h"

namespace entry {

// Field numbers of the form (1..4, the order of screen::kPanelPlaces, where
// each sits), and the two states NextField returns when the form is over
// (never field numbers).
constexpr int kDayField = 1, kTimeField = 2, kStationField = 3, kFrequencyField = 4;
constexpr int kFormValidated = 0, kFormAborted = -1;

// Runs the form on currentRecord, which the panel already shows. Returns
// true when the user validated it with F1, false when aborted with ESC;
// either way currentRecord holds every change made. Changes the block's
// placement, colours, choice and aux words; shows the form's message.
bool EditEntry(screen::Program& p);
// The day chooser: returns the code (1..10) of the day highlighted at its
// end; the key that ended it is left in keyScan/keyChar. Restores the
// block's left and textColor, and the screen under the chooser.
int16_t ChooseDay(screen::Program& p);
// The field after field f (1..4) from the key that ended it (keyScan,
// keyChar): the next field for Enter (4 wraps to 1), kFormValidated for F1,
// kFormAborted for ESC, f itself for any other key. Pure.
int NextField(const ui::UiBlock& b, int f);

}  // namespace entry
