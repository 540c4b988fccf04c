// Toolkit start-up: fills the parameter block with the machine's facts and
// the toolkit's defaults.
#pragma once

#include "ui/ui_block.h"

namespace ui {

void InitToolkit(Toolkit& tk, UiBlock& b);

// Gives back what the toolkit still holds when the program ends: saved
// windows and expanded-memory allocations.
void ShutdownToolkit(Toolkit& tk);

}  // namespace ui
