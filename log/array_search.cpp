/*
 * Walks a range of array elements in index order, bringing each into view and comparing it in
 * place, until one matches.
 */
#include "log/array_search.h"

#include "log/array_key.h"
#include "log/array_window.h"

namespace logbook {

int32_t FindNextMatch(ArrayManager& arrays, const void* key, const ui::UiBlock& b) {
  ArrayRequest r;
  if (int16_t status = ReadArrayRequest(arrays, b, &r); status != kArrayOk) return status;
  ElementWindow window(arrays, *r.slot);
  const uint8_t* wanted = static_cast<const uint8_t*>(key);
  return WithKeyCompare(r.key, [&](auto compare) -> int32_t {
    // The 64-bit counter can step past the largest 32-bit index without overflowing.
    for (int64_t i = r.first; i <= r.last; ++i) {
      const uint8_t* element = window.one(uint32_t(i));
      if (!element) return kPageUnmapped;
      if (compare(element, wanted) == 0) return int32_t(i);
    }
    return kNoMatch;
  });
}

}  // namespace logbook
