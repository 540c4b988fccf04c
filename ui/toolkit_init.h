// Toolkit start-up: fills the parameter block with the machine's facts and
// the toolkit's defaults.
#pragma once

#include "ui/ui_block.h"

namespace ui {

// Finds expanded memory, the video adapter and the mouse, and fills b with
// their facts and the toolkit's defaults (colours of the adapter's set,
// cursor shapes, shadows, fill character, right click as ESC); with a
// mouse the pointer is held to the screen, which leaves the whole screen as
// b's rectangle. Ends the program (status 1) when the error word is set.
void InitToolkit(Toolkit& tk, UiBlock& b);

// Gives back what the toolkit still holds when the program ends: saved
// windows and expanded-memory allocations.
void ShutdownToolkit(Toolkit& tk);

}  // namespace ui
