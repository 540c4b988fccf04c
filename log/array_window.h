// Elements of one array reached in place during one sort or search call.
// An expanded-memory array is seen through physical pages 0 and 1 of the
// page frame: the window remembers which logical page each holds and maps a
// page only when it is not already there. It assumes nothing about the
// frame when it is made, so it lives for one call only. A conventional
// array is one block that stays in view, like a page that is always held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "log/array_manager.h"

namespace logbook {

class ElementWindow {
 public:
  ElementWindow(ArrayManager& arrays, ArraySlot& slot);

  // Element a through frame page 0; nullptr when its page cannot be mapped.
  uint8_t* one(uint32_t a) { return at(0, a); }

  // Elements a and b at the same time: a's page in frame page 0 and b's,
  // when it is another page, in frame page 1. False when a page cannot be
  // mapped.
  bool pair(uint32_t a, uint32_t b, uint8_t** pa, uint8_t** pb) {
    if (!(*pa = at(0, a))) return false;
    const uint32_t inFirst = b - first_[0];
    *pb = inFirst < span_[0] ? base_[0] + size_t(inFirst) * size_ : at(1, b);
    return *pb != nullptr;
  }

 private:
  // The elements a frame page shows are first_ .. first_ + span_ - 1 (none
  // while it holds nothing known), so a look-up needs no division.
  uint8_t* at(int physical, uint32_t i) {
    if (i - first_[physical] >= span_[physical] && !map(physical, i / perPage_)) return nullptr;
    return base_[physical] + size_t(i - first_[physical]) * size_;
  }
  bool map(int physical, uint32_t page);

  ArrayManager& arrays_;
  const ArraySlot& slot_;
  const uint32_t size_, perPage_;
  uint32_t first_[2] = {}, span_[2] = {};
  uint8_t* base_[2] = {};
};

}  // namespace logbook
