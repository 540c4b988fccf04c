/*
 * Converts screen pictures between packed bytes and cell values. Unpacking goes through
 * DecodeStream to one of three decoders, which write through PutRun; it counts down the cells
 * still due, so a stream can neither write past the picture nor stop short of it unnoticed. The
 * characters must be decoded first, because the length that stream took tells where the attributes
 * start. Packing builds a whole payload, using ForEachRun for the run codings, and then appends it
 * behind its three-byte header.
 */
#include "ui/screen_image_codec.h"

#include <algorithm>
#include <memory>

namespace ui {

namespace {

constexpr size_t kStreamHeaderSize = 3;  // coding method, payload length
constexpr size_t kMaxRun = 255;

// Appends `count` cells of `value`; false when that overflows the cells.
bool PutRun(uint8_t*& out, size_t stride, int& left, int count, uint8_t value) {
  // Tested before the first write, so a refused run leaves out and left as they were. A count of 0
  // passes and writes nothing.
  if (count > left) return false;
  for (int i = 0; i < count; ++i, out += stride) *out = value;
  left -= count;
  return true;
}

bool DecodePlain(std::span<const uint8_t> p, uint8_t* out, size_t stride, int& left) {
  for (uint8_t v : p)
    if (!PutRun(out, stride, left, 1, v)) return false;
  return true;
}

bool DecodeHighBitRuns(std::span<const uint8_t> p, uint8_t* out, size_t stride, int& left) {
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] < 128) {
      if (!PutRun(out, stride, left, 1, p[i])) return false;
      continue;
    }
    // A byte with the high bit set needs a count after it: 135, 4 stands for four cells of 7, and
    // 135 as the last byte is malformed.
    if (i + 1 >= p.size()) return false;
    if (!PutRun(out, stride, left, p[i + 1], uint8_t(p[i] - 128))) return false;
    ++i;
  }
  return true;
}

bool DecodeMarkerRuns(std::span<const uint8_t> p, uint8_t* out, size_t stride, int& left) {
  if (p.size() < 2) return false;
  const uint8_t m0 = p[0], m1 = p[1];
  // The payload opens with the marker itself. A second byte of 0 means the marker is one byte
  // long, so 0, 0, 0, 5, 65 declares marker 0 and then gives five cells of 65.
  const size_t markerLength = m1 == 0 ? 1 : 2;
  for (size_t i = 2; i < p.size();) {
    // With a two-byte marker, a first byte that is not followed by the second is an ordinary
    // value.
    const bool run = p[i] == m0 && (markerLength == 1 || (i + 1 < p.size() && p[i + 1] == m1));
    if (!run) {
      if (!PutRun(out, stride, left, 1, p[i])) return false;
      ++i;
      continue;
    }
    const size_t at = i + markerLength;
    // Both the count and the value must still lie inside the payload.
    if (at + 1 >= p.size()) return false;
    if (!PutRun(out, stride, left, p[at], p[at + 1])) return false;
    i = at + 2;
  }
  return true;
}

void PutStreamHeader(ImageCoding coding, size_t payload, std::vector<uint8_t>* out) {
  out->push_back(uint8_t(coding));
  out->push_back(uint8_t(payload & 0xFF));
  out->push_back(uint8_t(payload >> 8));
}

// Lengths of the runs of equal values, in order.
template <typename Emit>
void ForEachRun(std::span<const uint8_t> values, Emit emit) {
  // Runs are cut at 255 because the count is stored in one byte: 600 equal values come out as 255,
  // 255 and 90.
  for (size_t i = 0; i < values.size();) {
    size_t j = i;
    while (j < values.size() && values[j] == values[i] && j - i < kMaxRun) ++j;
    emit(values[i], j - i);
    i = j;
  }
}

}  // namespace

std::optional<size_t> DecodeStream(std::span<const uint8_t> bytes, uint8_t* out, size_t stride,
                                   int cells) {
  if (bytes.size() < kStreamHeaderSize || cells < 0) return std::nullopt;
  const uint8_t method = bytes[0];
  // The length is stored low byte first: 44, 1 means 300. Bytes after the payload are ignored
  // here, which lets the caller pass the rest of the image.
  const size_t n = size_t(bytes[1] | (bytes[2] << 8));
  if (bytes.size() - kStreamHeaderSize < n) return std::nullopt;
  std::span<const uint8_t> payload = bytes.subspan(kStreamHeaderSize, n);
  int left = cells;
  // Any coding byte from 2 up is marker runs.
  bool ok = method == 0   ? DecodePlain(payload, out, stride, left)
            : method == 1 ? DecodeHighBitRuns(payload, out, stride, left)
                          : DecodeMarkerRuns(payload, out, stride, left);
  // Too many cells already failed in PutRun; a remainder here means too few.
  if (!ok || left != 0) return std::nullopt;
  return kStreamHeaderSize + n;
}

bool UnpackScreenImage(std::span<const uint8_t> image, ImageHeader* header, ImageWorkArea& work) {
  if (image.size() < kImageHeaderSize) return false;
  ImageHeader h{image[0], image[1], image[2], image[3]};
  const int cells = h.width * h.height;
  // Width and height can each be 255, so the product has to be checked before decoding: it is what
  // keeps the writes inside the work area.
  if (cells > kMaxImageCells) return false;
  size_t at = kImageHeaderSize;
  const uint8_t* table = nullptr;
  if (image[4] != 0) {
    if (image.size() < at + kAttributeTableSize) return false;
    table = image.data() + at;
    at += kAttributeTableSize;
  }
  // A stride of 2 puts the characters at the even offsets; the attributes then fill the odd ones
  // from data() + 1.
  std::optional<size_t> used = DecodeStream(image.subspan(at), work.data(), 2, cells);
  if (!used) return false;
  at += *used;
  if (!DecodeStream(image.subspan(at), work.data() + 1, 2, cells)) return false;
  if (table) {
    // Values 1 to 20 name table entries; others are left as they are.
    for (int i = 0; i < cells; ++i) {
      uint8_t& a = work[size_t(2 * i + 1)];
      if (a >= 1 && a <= kAttributeTableSize) a = table[a - 1];
    }
  }
  *header = h;
  return true;
}

size_t StoredImageSize(const uint8_t* image) {
  // Follows the length fields from one stream to the next. Without a table, payloads of 10 and 6
  // bytes give 5 + 3 + 10 + 3 + 6 = 27.
  size_t at = kImageHeaderSize + (image[4] != 0 ? kAttributeTableSize : 0);
  for (int stream = 0; stream < 2; ++stream)
    at += kStreamHeaderSize + size_t(image[at + 1] | (image[at + 2] << 8));
  return at;
}

std::optional<DecodedImage> DecodeScreenImage(std::span<const uint8_t> image) {
  ImageHeader h;
  auto work = std::make_unique<ImageWorkArea>();
  if (!UnpackScreenImage(image, &h, *work)) return std::nullopt;
  DecodedImage d{h.row, h.col, h.width, h.height, {}, {}};
  for (int i = 0; i < h.width * h.height; ++i) {
    d.chars.push_back((*work)[size_t(2 * i)]);
    d.attrs.push_back((*work)[size_t(2 * i + 1)]);
  }
  return d;
}

bool EncodeStream(ImageCoding coding, std::span<const uint8_t> values, std::vector<uint8_t>* out,
                  std::string* error, uint8_t marker) {
  std::vector<uint8_t> payload;
  switch (coding) {
    case ImageCoding::kPlain:
      payload.assign(values.begin(), values.end());
      break;
    case ImageCoding::kHighBitRuns:
      if (std::any_of(values.begin(), values.end(), [](uint8_t v) { return v >= 128; })) {
        *error = "high-bit runs cannot carry values of 128 or more";
        return false;
      }
      // A run of three or more is shorter as value | 128, count.
      ForEachRun(values, [&](uint8_t v, size_t n) {
        // Three cells of 7 become 135, 3. A pair would take two bytes either way and stays
        // literal.
        if (n >= 3) {
          payload.push_back(uint8_t(v | 128));
          payload.push_back(uint8_t(n));
        } else {
          payload.insert(payload.end(), n, v);
        }
      });
      break;
    case ImageCoding::kMarkerRuns:
      // The 0 tells the decoder that the marker is one byte long.
      payload = {marker, 0};
      // A run of four or more is shorter as marker, count, value; the
      // marker value itself can only travel inside a run.
      ForEachRun(values, [&](uint8_t v, size_t n) {
        // A single cell equal to the marker still costs three bytes: marker, 1, marker.
        if (n >= 4 || v == marker) {
          payload.insert(payload.end(), {marker, uint8_t(n), v});
        } else {
          payload.insert(payload.end(), n, v);
        }
      });
      break;
  }
  // The stream header has 16 bits for the length. Since the payload is built apart, a failure up
  // to here leaves out unchanged.
  if (payload.size() > 0xFFFF) {
    *error = "a stream payload is longer than 65535 bytes";
    return false;
  }
  PutStreamHeader(coding, payload.size(), out);
  out->insert(out->end(), payload.begin(), payload.end());
  return true;
}

bool EncodeScreenImage(const DecodedImage& image, std::vector<uint8_t>* out, std::string* error) {
  const size_t cells = size_t(image.width) * size_t(image.height);
  if (image.width < 1 || image.width > 255 || image.height < 1 || image.height > 255 ||
      cells > size_t(kMaxImageCells) || image.row < 1 || image.row > 255 || image.col < 1 ||
      image.col > 255) {
    *error = "the picture's place or size does not fit the image header";
    return false;
  }
  if (image.chars.size() != cells || image.attrs.size() != cells) {
    *error = "the picture does not hold width x height cells";
    return false;
  }
  for (size_t i = 0; i < cells; ++i) {
    // The message counts from 1: in a picture 80 wide, index 80 is reported as cell 2,1.
    if (image.chars[i] == 0 || image.attrs[i] == 0) {
      *error = "cell " + std::to_string(i / size_t(image.width) + 1) + "," +
               std::to_string(i % size_t(image.width) + 1) + " has character or attribute 0";
      return false;
    }
  }
  // The closing 0 says that no attribute table follows.
  const uint8_t header[] = {uint8_t(image.row), uint8_t(image.col), uint8_t(image.width),
                            uint8_t(image.height), 0};
  out->assign(std::begin(header), std::end(header));
  // If the attributes are refused, out already holds the header and the characters, so its
  // contents count only when this returns true.
  return EncodeStream(ImageCoding::kMarkerRuns, image.chars, out, error) &&
         EncodeStream(ImageCoding::kHighBitRuns, image.attrs, out, error);
}

}  // namespace ui
