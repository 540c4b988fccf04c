// The store's sort: elements of an array put in order of a key, in place,
// by a quicksort with a bounded work stack that hands over to a comb sort
// when the stack runs full.
#pragma once

#include <cstdint>

#include "log/array_manager.h"
#include "ui/ui_block.h"

namespace logbook {

// Sorts elements auxLongA..auxLongB of the array arrayHandle by the key at
// auxB (1-based), length bytes long, of kind auxC (caseSensitive for text);
// ascending when auxD is 0, else descending. Returns kArrayOk (also for a
// range of one element), kBadHandleOrKey, kPageUnmapped or
// kLastBeforeFirst (log/array_key.h).
int16_t SortStore(ArrayManager& arrays, const ui::UiBlock& b);

}  // namespace logbook
