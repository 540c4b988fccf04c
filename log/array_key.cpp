#include "log/array_key.h"

#include <cstring>

namespace logbook {

namespace {

template <typename T>
T Load(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareText(const uint8_t* a, const uint8_t* b, uint16_t length, bool foldCase) {
  for (uint16_t i = 0; i < length; ++i) {
    unsigned x = a[i], y = b[i];
    if (foldCase) {
      if (x - 'A' < 26u) x += 'a' - 'A';
      if (y - 'A' < 26u) y += 'a' - 'A';
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

bool NumberLengthFits(int16_t kind, uint16_t length) {
  if (kind == kKeyInteger) return length == 2 || length == 4 || length == 8;
  return length == 4 || length == 8;
}

}  // namespace

int CompareKeys(const ArrayKey& k, const uint8_t* a, const uint8_t* b) {
  a += k.offset;
  b += k.offset;
  switch (k.kind) {
    case kKeyInteger:
      if (k.length == 2) return Order(Load<int16_t>(a), Load<int16_t>(b));
      if (k.length == 4) return Order(Load<int32_t>(a), Load<int32_t>(b));
      return Order(Load<int64_t>(a), Load<int64_t>(b));
    case kKeyFloating:
      if (k.length == 4) return Order(Load<float>(a), Load<float>(b));
      return Order(Load<double>(a), Load<double>(b));
    default:
      return CompareText(a, b, k.length, k.foldCase);
  }
}

int16_t ReadArrayRequest(ArrayManager& arrays, const ui::UiBlock& b, ArrayRequest* r) {
  r->slot = arrays.slotOf(b.arrayHandle);
  if (!r->slot) return kBadHandleOrKey;
  const int size = r->slot->elementSize;

  // The key. A key that would run past the element is refused as well, so
  // that nothing outside the element is ever read.
  const int kind = b.auxC, position = b.auxB == 0 ? 1 : b.auxB;
  if (kind != kKeyInteger && kind != kKeyFloating && kind != kKeyText) return kBadHandleOrKey;
  if (position < 1 || position > size || b.length < 0) return kBadHandleOrKey;
  int length = b.length;
  if (length == 0) length = kind == kKeyText ? size - (position - 1) : size;
  if (kind != kKeyText && !NumberLengthFits(int16_t(kind), uint16_t(length)))
    return kBadHandleOrKey;
  if (position - 1 + length > size) return kBadHandleOrKey;
  r->key = ArrayKey{uint16_t(position - 1), uint16_t(length), int16_t(kind), b.caseSensitive == 0};

  // The range.
  r->first = b.auxLongA < 0 ? 0 : b.auxLongA;
  r->last = b.auxLongB;
  if (r->last >= int64_t(r->slot->elementCount)) r->last = int64_t(r->slot->elementCount) - 1;
  return r->last < r->first ? kLastBeforeFirst : kSortDone;
}

}  // namespace logbook
