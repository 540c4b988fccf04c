// The stored form of a screen picture: a header (default place, size, an
// optional attribute table) and two run-length coded streams, characters
// then attributes, each holding one value per cell in reading order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui {

// The largest picture the display routine unpacks (width x height).
constexpr int kMaxImageCells = 6130;
constexpr size_t kImageHeaderSize = 5;
constexpr size_t kAttributeTableSize = 20;

// A stream's coding byte. Every value from 2 up reads as kMarkerRuns (stored
// pictures use 3 as well); the marker's length comes from the stream itself.
enum class ImageCoding : uint8_t {
  kPlain = 0,        // one byte a cell
  kHighBitRuns = 1,  // v < 128 one cell; v | 128, count: count cells of v
  kMarkerRuns = 2,   // a marker introduces runs of count cells of a value
};

// An unpacked picture: its header and the values of every cell.
struct DecodedImage {
  int row = 1, col = 1, width = 0, height = 0;
  std::vector<uint8_t> chars, attrs;  // width * height each
};

// Unpacks one stream at the start of `bytes` into `cells` values written
// `stride` bytes apart from `out`. Every coding byte is taken (2 to 255 as
// marker runs, see ImageCoding). Returns the bytes the stream took, or
// nothing when it is malformed (truncated, a run cut short, a value count
// other than `cells`); then `out` may be partly written.
std::optional<size_t> DecodeStream(std::span<const uint8_t> bytes, uint8_t* out, size_t stride,
                                   int cells);

// The header of an image: default place and size.
struct ImageHeader {
  int row = 1, col = 1, width = 0, height = 0;
};

// A work area of two bytes a cell, laid out like the video memory.
using ImageWorkArea = std::array<uint8_t, 2 * kMaxImageCells>;

// Unpacks an image into `work` (character, attribute, cell after cell) and
// applies its attribute table. False when the image is malformed or larger
// than kMaxImageCells.
bool UnpackScreenImage(std::span<const uint8_t> image, ImageHeader* header, ImageWorkArea& work);

// The length in bytes of a well-formed image: header, table and both streams.
size_t StoredImageSize(const uint8_t* image);

// The same, into separate character and attribute values.
std::optional<DecodedImage> DecodeScreenImage(std::span<const uint8_t> image);

// Packs values as a stream. Marker runs use the one-byte marker `marker`
// (written as marker, 0). Fails (with the reason in *error) when a value
// cannot be carried: 128 or more with high-bit runs.
bool EncodeStream(ImageCoding coding, std::span<const uint8_t> values, std::vector<uint8_t>* out,
                  std::string* error, uint8_t marker = 0);

// Packs a picture without attribute table: characters with marker runs on
// marker 0, attributes with high-bit runs. Refuses cells whose character or
// attribute is 0 and attributes of 128 or more.
bool EncodeScreenImage(const DecodedImage& image, std::vector<uint8_t>* out, std::string* error);

}  // namespace ui
