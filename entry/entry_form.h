// The entry form: CurrentRecord edited in place in the four fields of the
// main screen's entry panel. The day is picked from the day names, the three
// text fields are typed with the field editor.
#pragma once

#include <cstdint>

#include "screen/program.h"

namespace entry {

// Field numbers of the form; 0 and -1 are its end states.
constexpr int kDayField = 1, kTimeField = 2, kStationField = 3, kFrequencyField = 4;
constexpr int kValidated = 0, kAborted = -1;

// Runs the form on currentRecord, which the panel already shows. Returns 1
// when the user validated it with F1, 0 when aborted with ESC; either way
// currentRecord holds every change made.
int16_t EditEntry(screen::Program& p);
// The day chooser: returns the code (1..10) of the day highlighted at its end.
int16_t ChooseDay(screen::Program& p);
// The field after field f, from the key that ended it (keyScan, keyChar).
int NextField(const ui::UiBlock& b, int f);

}  // namespace entry
