// Keys inside the elements of an array, as the store's sort and search read
// them: a run of bytes at a fixed position, read as a signed little-endian
// integer, an IEEE number or text. Also the request both take from the
// UiBlock (handle, range, key) with its checks.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "log/array_manager.h"
#include "ui/ui_block.h"

namespace logbook {

// Results of the sort and the search besides kArrayOk (the search returns
// an element index or one of these).
constexpr int16_t kBadHandleOrKey = -1;  // no such array, or a key that cannot be used
constexpr int16_t kNoMatch = -2;         // the search found nothing
constexpr int16_t kPageUnmapped = -3;    // a page of the array cannot be mapped
constexpr int16_t kLastBeforeFirst = -4;

// Key kinds (auxC).
constexpr int16_t kKeyInteger = 0, kKeyFloating = 1, kKeyText = 2;

struct ArrayKey {
  uint16_t offset = 0;  // from the start of the element
  uint16_t length = 0;
  int16_t kind = kKeyText;
  bool foldCase = true;  // text: A-Z compare as a-z
};

// The comparison of one key, as a function object on two element
// addresses: negative when a's key is below b's, positive when above, 0 when
// equal. WithKeyCompare picks it once and hands it to f, so that a loop over
// many comparisons runs without asking the key's kind each time.
namespace key_compare {

template <typename T>
struct Number {
  uint16_t offset;
  int operator()(const uint8_t* a, const uint8_t* b) const {
    T x, y;
    std::memcpy(&x, a + offset, sizeof x);
    std::memcpy(&y, b + offset, sizeof y);
    return (y < x) - (x < y);
  }
};

// Index of the first byte in which a and b differ as stored, or n; read
// 8 and 4 bytes at a time (the first differing byte of a little-endian word
// is its lowest differing one).
inline uint16_t FirstDifference(const uint8_t* a, const uint8_t* b, uint16_t n) {
  static_assert(std::endian::native == std::endian::little);
  uint16_t i = 0;
  for (uint64_t x, y; i + 8 <= n; i += 8) {
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return uint16_t(i + std::countr_zero(x ^ y) / 8);
  }
  if (uint32_t x, y; i + 4 <= n) {
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    if (x != y) return uint16_t(i + std::countr_zero(x ^ y) / 8);
    i += 4;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

template <bool kFoldCase>
struct Text {
  uint16_t offset, length;
  static unsigned Folded(unsigned c) { return kFoldCase && c - 'A' < 26u ? c + ('a' - 'A') : c; }
  int operator()(const uint8_t* a, const uint8_t* b) const {
    a += offset;
    b += offset;
    // Bytes stored alike are equal keys either way; from the first that
    // differs, letters compare folded.
    for (uint16_t i = FirstDifference(a, b, length); i < length; ++i) {
      const unsigned x = Folded(a[i]), y = Folded(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return 0;
  }
};

}  // namespace key_compare

// Calls f with the comparison of a checked key and returns what f returns.
template <typename F>
decltype(auto) WithKeyCompare(const ArrayKey& k, F&& f) {
  using namespace key_compare;
  if (k.kind == kKeyInteger) {
    if (k.length == 2) return f(Number<int16_t>{k.offset});
    if (k.length == 4) return f(Number<int32_t>{k.offset});
    return f(Number<int64_t>{k.offset});
  }
  if (k.kind == kKeyFloating) {
    if (k.length == 4) return f(Number<float>{k.offset});
    return f(Number<double>{k.offset});
  }
  if (k.foldCase) return f(Text<true>{k.offset, k.length});
  return f(Text<false>{k.offset, k.length});
}

// One comparison of the keys of the elements at a and b, as above.
inline int CompareKeys(const ArrayKey& k, const uint8_t* a, const uint8_t* b) {
  return WithKeyCompare(k, [&](auto compare) { return compare(a, b); });
}

// A checked request: the array, the key and the range first..last.
struct ArrayRequest {
  ArraySlot* slot = nullptr;
  ArrayKey key;
  int64_t first = 0, last = 0;
};

// Reads arrayHandle, auxB (1-based key position, 0 counts as 1), length
// (0: to the end of the element for text, the whole element for a number),
// auxC (kind), caseSensitive, and the range auxLongA..auxLongB (first below
// 0 counts as 0, last beyond the array as its last element). Returns
// kArrayOk, kBadHandleOrKey or kLastBeforeFirst.
int16_t ReadArrayRequest(ArrayManager& arrays, const ui::UiBlock& b, ArrayRequest* r);

}  // namespace logbook
