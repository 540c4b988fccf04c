// Screen pictures as editable text: the characters drawn in UTF-8 and a
// colour layer of one symbol a cell, mapped to attributes by a legend.
//
//   # comment
//   place 1 1            default row and column of the top-left cell
//   size 80 25           width and height in cells
//   legend               one line a symbol: symbol, attribute, note
//     F 11  frame, light cyan on black
//   chars                height lines of |width characters|
//   |╔══ ... ══╗|
//   colours              height lines of |width symbols|
//   |FFF ... FFF|
#pragma once

#include <string>
#include <string_view>

#include "ui/screen_image_codec.h"

namespace tools {

// Reads an art text into cells, characters in code page 437. False with the
// line and reason in *error when the text is not a well-formed picture or a
// character has no code page 437 form.
bool ParseArt(std::string_view text, ui::DecodedImage* image, std::string* error);

}  // namespace tools
