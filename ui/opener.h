// The opening and closing effect: the title splits down the middle and its
// halves slide apart over the main screen at start-up; at exit the halves
// slide back in from the edges and meet in the middle.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ui/ui_block.h"

namespace ui {

// A screen of 80 x 25 cells laid out like the video memory, and a spare word.
using TransitionBuffer = std::vector<uint8_t>;
constexpr int kTransitionCols = 80, kTransitionRows = 25;
// An all-zero buffer: every cell of it is skipped when copied to the screen.
TransitionBuffer MakeTransitionBuffer();

// Base count of the pause between steps: opening steps pause N / 100 ms,
// closing steps twice that.
int TransitionPace();
// Open: the screen's halves slide out to the edges one column a step while
// the buffer shows from the middle. Close: the buffer's halves slide in from
// the edges until they meet. Both end with the buffer on the screen (its
// cells of two zero bytes leave the screen's; a zero attribute keeps the
// screen's colour) and pause pace / 100 ms (closing: twice that) a step.
void OpenTransition(Toolkit& tk, const TransitionBuffer& buffer, int pace);
void CloseTransition(Toolkit& tk, const TransitionBuffer& buffer, int pace);

// Start-up: the title, a wait of 2 seconds (or until a key, which is then
// dropped), then the title opens onto the main screen.
void OpeningEffect(Toolkit& tk, std::span<const uint8_t> titleImage,
                   std::span<const uint8_t> mainImage);
// Exit: the title closes over the screen, then a wait of 2 seconds or a key.
void ClosingEffect(Toolkit& tk, std::span<const uint8_t> titleImage);

}  // namespace ui
