/*
 * Keeps arrays of equal-sized elements in a table of slots, each array either in one conventional
 * block or in expanded pages that are mapped when needed. create fills a slot and returns a
 * handle; the other calls turn that handle back into the slot through slotOf. The sign of
 * memoryKind steers them all: 0 is a free slot, above 0 conventional, below 0 expanded. An address
 * in an expanded page is good only while that page stays mapped, and get and put map into physical
 * page 0.
 */
#include "log/array_manager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ui/ems_access.h"

namespace logbook {

// A handle carries the slot number in its high byte and 256 minus that number in its low byte, so
// slot 3 is 0x03FD. A handle whose bytes do not match, or whose slot is free, gives nullptr.
ArraySlot* ArrayManager::slotOf(int16_t handle) {
  const int high = (uint16_t(handle) >> 8) & 0xFF, low = uint16_t(handle) & 0xFF;
  if (high < 1 || high > kSlots || ((256 - high) & 0xFF) != low) return nullptr;
  ArraySlot& s = slots_[size_t(high)];
  return s.memoryKind == 0 ? nullptr : &s;
}

// The caller must have checked i against elementCount. With 10 elements to a page, element 25 is
// at position 5 of logical page 2. Returns nullptr when the page cannot be mapped.
uint8_t* ArrayManager::elementAddress(ArraySlot& s, uint32_t i) {
  if (s.memoryKind > 0) return s.conventional.data() + size_t(i) * s.elementSize;
  uint8_t* page = mapPage(s, uint16_t(i / s.elementsPerPage), 0);
  if (!page) return nullptr;
  return page + size_t(i % s.elementsPerPage) * s.elementSize;
}

uint8_t* ArrayManager::mapPage(const ArraySlot& s, uint16_t logical, uint8_t physical) {
  return ui::MapExpandedPage(tk_, s.memoryHandle, logical, physical);
}

void ArrayManager::freeSlot(ArraySlot& s) {
  if (s.memoryKind < 0 && s.memoryHandle != 0) ui::ReleaseExpandedPages(tk_, s.memoryHandle);
  // Besides marking the slot free, this drops the conventional block, which the slot itself owns.
  s = ArraySlot{};
}

// Overwrites auxA, auxB and auxLongA in the caller's block, since the other create takes its
// request from there.
int16_t ArrayManager::create(const void* fill, const ArrayShape& shape, ui::UiBlock& b) {
  b.auxA = int16_t(shape.elementSize);
  b.auxB = int16_t(shape.memory);
  b.auxLongA = shape.elementCount;
  return create(fill, b);
}

int16_t ArrayManager::create(const void* fill, const ui::UiBlock& b) {
  int slot = 0;
  // Starts at 1 because 0 stands for no free slot found.
  for (int i = 1; i < kSlots && !slot; ++i)
    if (slots_[size_t(i)].memoryKind == 0) slot = i;
  if (!slot) return kArrayNoSlot;
  ArraySlot& s = slots_[size_t(slot)];
  s = ArraySlot{};

  // Read as unsigned, so that the largest size, 32768, survives the 16-bit field, where it is held
  // as -32768.
  const int size = uint16_t(b.auxA);
  const uint32_t count = uint32_t(b.auxLongA);
  if (size < 1 || size > 32768) return kArrayBadArgument;
  // Multiplied in 64 bits so that the product cannot wrap before the test: 131072 elements of
  // 32768 bytes make 2^32 and are refused.
  if (uint64_t(count) * uint64_t(size) > 0xFFFFFFFFull) return kArrayNoSuchArray;
  if (b.auxB == 0) return kArrayBadArgument;

  if (b.auxB > 0) {
    // Conventional memory: one block holding every element.
    s.elementsPerPage = uint16_t(65536 / size);
    try {
      s.conventional.assign(size_t(count) * size_t(size), 0);
    } catch (const std::bad_alloc&) {
      s = ArraySlot{};
      return kArrayNoSuchArray;
    }
    // Set only once the memory is there, so a create that fails earlier leaves the slot free.
    s.memoryKind = 1;
    s.elementSize = uint16_t(size);
    s.elementCount = count;
    for (uint32_t i = 0; i < count; ++i)
      std::memcpy(s.conventional.data() + size_t(i) * size_t(size), fill, size_t(size));
    return HandleOfSlot(slot);
  }

  // An element larger than a page cannot be laid out page by page.
  const int perPage = kPageSize / size;
  if (perPage == 0) return kArrayBadArgument;
  // Rounded up: 25 elements at 10 to a page take 3 pages. No elements means no pages, which the
  // next line refuses; its upper limit keeps page numbers within 16 bits.
  const uint32_t pages = (count + uint32_t(perPage) - 1) / uint32_t(perPage);
  if (pages == 0 || pages > 0xFFFF) return kArrayNoSuchArray;
  uint16_t memHandle = 0;
  if (ui::AllocateExpandedPages(tk_, uint16_t(pages), &memHandle) != 0) return kArrayNoSuchArray;
  s.memoryHandle = memHandle;
  s.sizeInPages = uint16_t(pages);
  s.memoryKind = -1;
  s.elementSize = uint16_t(size);
  s.elementCount = count;
  s.elementsPerPage = uint16_t(perPage);

  // New expanded pages read as zeros: a zero fill is there already, and
  // pages left unwritten are taken from the system only when used.
  const uint8_t* fillBytes = static_cast<const uint8_t*>(fill);
  if (std::all_of(fillBytes, fillBytes + size, [](uint8_t byte) { return byte == 0; }))
    return HandleOfSlot(slot);
  // Counts across pages, so the last one is filled only as far as needed: 25 elements at 10 to a
  // page are written as 10, 10 and 5.
  uint32_t written = 0;
  for (uint32_t page = 0; written < count; ++page) {
    uint8_t* p = ui::MapExpandedPage(tk_, memHandle, uint16_t(page));
    if (!p) {
      // Gives back the pages already allocated along with the slot.
      freeSlot(s);
      return kArrayMapFailed;
    }
    for (int k = 0; k < perPage && written < count; ++k, ++written)
      std::memcpy(p + size_t(k) * size_t(size), fill, size_t(size));
  }
  return HandleOfSlot(slot);
}

int16_t ArrayManager::release(int16_t handle) {
  ArraySlot* s = slotOf(handle);
  if (!s) return kArrayNoSuchArray;
  freeSlot(*s);
  return kArrayOk;
}

int16_t ArrayManager::put(int16_t handle, const int32_t* index, const void* buf) {
  ArraySlot* s = slotOf(handle);
  if (!s) return kArrayNoSuchArray;
  // The cast lets one test refuse -1 as well, since it becomes 4294967295.
  if (uint32_t(*index) >= s->elementCount) return kArrayBadArgument;
  uint8_t* p = elementAddress(*s, uint32_t(*index));
  if (!p) return kArrayMapFailed;
  std::memcpy(p, buf, s->elementSize);
  return kArrayOk;
}

// Gives direct access to neighbouring elements without copying: on return count holds how many lie
// in one piece from index on, possibly fewer than asked for. A caller walking the array moves on
// by that count and asks again. On failure the result is nullptr and count is 0.
uint8_t* ArrayManager::elementRun(int16_t handle, int32_t index, int32_t* count, uint8_t physical) {
  ArraySlot* s = slotOf(handle);
  const uint32_t i = uint32_t(index);
  uint8_t* p = nullptr;
  if (s && index >= 0 && i < s->elementCount) {
    if (s->memoryKind > 0) {
      p = s->conventional.data() + size_t(i) * s->elementSize;
    } else if (uint8_t* page = mapPage(*s, uint16_t(i / s->elementsPerPage), physical)) {
      p = page + size_t(i % s->elementsPerPage) * s->elementSize;
    }
  }
  if (!p || *count < 0) {
    *count = 0;
    return nullptr;
  }
  // Conventional memory is one block; an expanded page holds elementsPerPage.
  uint32_t room = s->elementCount - i;
  // A run stops at the end of its page: with 25 elements at 10 to a page, index 17 has 8 elements
  // left but only 3 in its page, so at most 3 are given.
  if (s->memoryKind < 0)
    room = std::min<uint32_t>(room, s->elementsPerPage - i % s->elementsPerPage);
  *count = int32_t(std::min<uint32_t>(uint32_t(*count), room));
  return p;
}

int16_t ArrayManager::get(int16_t handle, const int32_t* index, void* buf) {
  ArraySlot* s = slotOf(handle);
  if (!s) return kArrayNoSuchArray;
  if (uint32_t(*index) >= s->elementCount) return kArrayBadArgument;
  uint8_t* p = elementAddress(*s, uint32_t(*index));
  if (!p) return kArrayMapFailed;
  std::memcpy(buf, p, s->elementSize);
  return kArrayOk;
}

}  // namespace logbook
