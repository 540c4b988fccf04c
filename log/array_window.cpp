#include "log/array_window.h"

namespace logbook {

ElementWindow::ElementWindow(ArrayManager& arrays, ArraySlot& slot)
    : arrays_(arrays),
      slot_(slot),
      conventional_(slot.memoryKind > 0),
      block_(slot.conventional.data()),
      size_(slot.elementSize),
      perPage_(slot.elementsPerPage) {}

bool ElementWindow::map(int physical, uint32_t page) {
  base_[physical] = arrays_.mapPage(slot_, uint16_t(page), uint8_t(physical));
  held_[physical] = base_[physical] ? page : UINT32_MAX;
  return base_[physical] != nullptr;
}

}  // namespace logbook
