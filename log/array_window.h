// Elements of one array reached in place during one sort or search call.
// An expanded-memory array is seen through physical pages 0 and 1 of the
// page frame: the window remembers which logical page each holds and maps a
// page only when it is not already there. It assumes nothing about the
// frame when it is made, so it lives for one call only.
#pragma once

#include <cstdint>

#include "log/array_manager.h"

namespace logbook {

class ElementWindow {
 public:
  ElementWindow(ArrayManager& arrays, ArraySlot& slot);

  // Element a through frame page 0; nullptr when its page cannot be mapped.
  uint8_t* one(uint32_t a) {
    if (conventional_) return block_ + size_t(a) * size_;
    return at(0, a);
  }
  // Elements a and b at the same time: a's page in frame page 0 and b's,
  // when it is another page, in frame page 1. False when a page cannot be
  // mapped.
  bool pair(uint32_t a, uint32_t b, uint8_t** pa, uint8_t** pb) {
    if (conventional_) {
      *pa = block_ + size_t(a) * size_;
      *pb = block_ + size_t(b) * size_;
      return true;
    }
    if (!(*pa = at(0, a))) return false;
    *pb = b / perPage_ == held_[0] ? base_[0] + size_t(b % perPage_) * size_ : at(1, b);
    return *pb != nullptr;
  }

 private:
  uint8_t* at(int physical, uint32_t i) {
    const uint32_t page = i / perPage_;
    if (page != held_[physical] && !map(physical, page)) return nullptr;
    return base_[physical] + size_t(i % perPage_) * size_;
  }
  bool map(int physical, uint32_t page);

  ArrayManager& arrays_;
  const ArraySlot& slot_;
  const bool conventional_;
  uint8_t* block_;  // the conventional variant's memory
  uint32_t size_, perPage_;
  uint32_t held_[2] = {UINT32_MAX, UINT32_MAX};  // logical page in each frame page
  uint8_t* base_[2] = {};
};

}  // namespace logbook
