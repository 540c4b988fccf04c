/*
 * Keeps track of which elements each frame page shows, for the inline look-ups.
 */
#include "log/array_window.h"

namespace logbook {

ElementWindow::ElementWindow(ArrayManager& arrays, ArraySlot& slot)
    : arrays_(arrays), slot_(slot), size_(slot.elementSize), perPage_(slot.elementsPerPage) {
  if (slot.memoryKind > 0) {
    base_[0] = slot.conventional.data();
    span_[0] = slot.elementCount;
  }
}

bool ElementWindow::map(int physical, uint32_t page) {
  base_[physical] = arrays_.mapPage(slot_, uint16_t(page), uint8_t(physical));
  first_[physical] = page * perPage_;
  // A span of 0 after a failure makes the next look-up through this frame page map again.
  span_[physical] = base_[physical] ? perPage_ : 0;
  return base_[physical] != nullptr;
}

}  // namespace logbook
