// Keys inside the elements of an array, as the store's sort and search read
// them: a run of bytes at a fixed position, read as a signed little-endian
// integer, an IEEE number or text. Also the request both take from the
// UiBlock (handle, range, key) with its checks.
#pragma once

#include <cstdint>

#include "log/array_manager.h"
#include "ui/ui_block.h"

namespace logbook {

// Results of the sort and the search (the search returns a record number
// or one of the negative values).
constexpr int16_t kSortDone = 0;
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

// Negative when the key at a is below the key at b, positive when above,
// 0 when equal.
int CompareKeys(const ArrayKey& k, const uint8_t* a, const uint8_t* b);

// A checked request: the array, the key and the range first..last.
struct ArrayRequest {
  ArraySlot* slot = nullptr;
  ArrayKey key;
  int64_t first = 0, last = 0;
};

// Reads arrayHandle, auxB (1-based key position, 0 counts as 1), length
// (0: to the end of the element for text, the whole element for a number),
// auxC (kind), caseSensitive, and the range auxLongA..auxLongB (first below
// 0 counts as 0, last beyond the array as its last element). Returns 0,
// kBadHandleOrKey or kLastBeforeFirst.
int16_t ReadArrayRequest(ArrayManager& arrays, const ui::UiBlock& b, ArrayRequest* r);

}  // namespace logbook
