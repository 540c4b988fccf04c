/*
 * Unpacks a stored picture into a local work area, then copies its cells to the screen's memory or
 * to the buffer held in the toolkit. A picture that fails to unpack returns before the first
 * write. The pointer overloads wrap their argument in a span of derived length and call the span
 * versions.
 */
#include "ui/screen_image.h"

#include "ui/screen_image_codec.h"

namespace ui {

void ShowScreenImage(Toolkit& tk, std::span<const uint8_t> image, int16_t row, int16_t col) {
  ImageHeader h;
  ImageWorkArea work;
  if (!UnpackScreenImage(image, &h, work)) return;
  const int top = row != 0 ? row : h.row;
  const int left = col != 0 ? col : h.col;

  // Geometry always comes from the display, whatever the target.
  const long columns = tk.m.screen.cols();
  uint8_t* target = tk.drawTarget ? tk.drawTarget : tk.m.screen.memory();
  const long size = long(tk.drawTarget ? tk.drawTargetSize : tk.m.screen.memorySize());
  for (int r = 0; r < h.height; ++r) {
    for (int c = 0; c < h.width; ++c) {
      // With 80 columns, row 2, column 3 gives (80 + 2) * 2 = 164. A column past the right edge
      // runs on into the next row.
      const long at = ((top - 1 + r) * columns + (left - 1 + c)) * 2;
      if (at < 0 || at + 1 >= size) continue;
      const size_t from = size_t(2 * (r * h.width + c));
      target[at] = work[from];
      target[at + 1] = work[from + 1];
    }
  }
}

void ShowScreenImage(Toolkit& tk, const uint8_t* image, int16_t row, int16_t col) {
  if (image) ShowScreenImage(tk, std::span<const uint8_t>(image, StoredImageSize(image)), row, col);
}

void SetDrawTarget(Toolkit& tk, std::span<uint8_t> buffer) {
  tk.drawTarget = buffer.empty() ? nullptr : buffer.data();
  tk.drawTargetSize = buffer.size();
}

void SetDrawTarget(Toolkit& tk, uint8_t* buffer) {
  SetDrawTarget(tk, std::span<uint8_t>(buffer, buffer ? tk.m.screen.memorySize() : 0));
}

}  // namespace ui
