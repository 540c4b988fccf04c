// Screen images from arbitrary bytes: the unpacking never reads or writes
// outside its buffers, a display at any place stays inside the target, a
// picture that unpacks and can be packed again comes back the same, and a
// character stream coded 3 to 255 reads exactly as coded 2 (marker runs).
//
// Input: row and column (2 bytes each, little-endian), the size of an
// off-screen target in cells (1 byte; 0 draws on the screen), then the image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "ui/screen_image.h"
#include "ui/screen_image_codec.h"
#include "ui/ui_block.h"

namespace {

constexpr size_t kControlBytes = 5;

// Packs the picture again when its place and every cell can be carried,
// and compares.
void CheckRoundTrip(const ui::DecodedImage& d) {
  const size_t cells = d.chars.size();
  for (size_t i = 0; i < cells; ++i)
    if (d.chars[i] == 0 || d.attrs[i] == 0 || d.attrs[i] >= 128) return;
  if (cells == 0 || d.row < 1 || d.col < 1) return;
  std::vector<uint8_t> packed;
  std::string error;
  FUZZ_CHECK(ui::EncodeScreenImage(d, &packed, &error));
  FUZZ_CHECK(ui::StoredImageSize(packed.data()) == packed.size());
  const auto again = ui::DecodeScreenImage(packed);
  FUZZ_CHECK(again && again->chars == d.chars && again->attrs == d.attrs && again->row == d.row &&
             again->col == d.col && again->width == d.width && again->height == d.height);
}

// Every coding byte from 2 up is marker runs: the image with its character
// stream's coding byte set to 2 unpacks alike, or fails alike.
void CheckMarkerCodings(std::span<const uint8_t> image,
                        const std::optional<ui::DecodedImage>& decoded) {
  if (image.size() < ui::kImageHeaderSize) return;
  const size_t at = ui::kImageHeaderSize + (image[4] != 0 ? ui::kAttributeTableSize : 0);
  if (image.size() <= at || image[at] <= uint8_t(ui::ImageCoding::kMarkerRuns)) return;
  std::vector<uint8_t> same(image.begin(), image.end());
  same[at] = uint8_t(ui::ImageCoding::kMarkerRuns);
  const auto again = ui::DecodeScreenImage(same);
  FUZZ_CHECK(again.has_value() == decoded.has_value());
  if (again) FUZZ_CHECK(again->chars == decoded->chars && again->attrs == decoded->attrs);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::HeadlessHost host;
  static platform::Disk disk;
  static platform::Machine machine(host, disk, 0);
  static ui::Toolkit tk(machine);
  if (size < kControlBytes) return 0;
  const int16_t row = int16_t(data[0] | data[1] << 8), col = int16_t(data[2] | data[3] << 8);
  const size_t targetCells = data[4];
  const std::span<const uint8_t> image(data + kControlBytes, size - kControlBytes);

  const auto decoded = ui::DecodeScreenImage(image);
  if (decoded) {
    FUZZ_CHECK(decoded->chars.size() == size_t(decoded->width * decoded->height));
    FUZZ_CHECK(decoded->chars.size() <= size_t(ui::kMaxImageCells));
    CheckRoundTrip(*decoded);
  }
  CheckMarkerCodings(image, decoded);

  // The buffer sits alone on the heap, so a write past its end is caught.
  std::vector<uint8_t> target(targetCells * 2, 0xEE);
  ui::SetDrawTarget(tk, std::span<uint8_t>(target));
  ui::ShowScreenImage(tk, image, row, col);
  ui::SetDrawTarget(tk, std::span<uint8_t>());
  ui::ShowScreenImage(tk, image, row, col);
  // A malformed image writes nothing.
  if (!decoded) {
    for (uint8_t b : target) FUZZ_CHECK(b == 0xEE);
  }
  return 0;
}
