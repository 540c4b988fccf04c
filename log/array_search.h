// The store's linear search: the first element in a range whose key equals
// the same key in a caller's element-shaped buffer, compared in place.
#pragma once

#include <cstdint>

#include "log/array_manager.h"
#include "ui/ui_block.h"

namespace logbook {

// The smallest index r in auxLongA..auxLongB of the array arrayHandle whose
// key (auxB, length, auxC, caseSensitive, as for SortStore) equals the key
// at the same place in `key`; kNoMatch when there is none, or
// kBadHandleOrKey, kPageUnmapped, kLastBeforeFirst (log/array_key.h).
int32_t FindNextMatch(ArrayManager& arrays, const void* key, const ui::UiBlock& b);

}  // namespace logbook
