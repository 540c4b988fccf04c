#include "log/array_key.h"

namespace logbook {

namespace {

bool NumberLengthFits(int16_t kind, uint16_t length) {
  if (kind == kKeyInteger) return length == 2 || length == 4 || length == 8;
  return length == 4 || length == 8;
}

}  // namespace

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
  return r->last < r->first ? kLastBeforeFirst : kArrayOk;
}

}  // namespace logbook
