// Arrays of fixed-size elements in expanded-memory pages (or ordinary
// memory), each known by a 16-bit handle; single elements are copied in and
// out of the caller's memory. Elements never straddle a page.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/ui_block.h"

namespace logbook {

// Status codes of the array calls (create returns a positive handle instead
// of kArrayOk). The sort and the search have their own (log/array_key.h).
constexpr int16_t kArrayOk = 0;
// No array has this handle; from create: the memory for it was not there.
constexpr int16_t kArrayNoSuchArray = -1;
// An element size, memory kind, index or key out of range.
constexpr int16_t kArrayBadArgument = -2;
// An expanded-memory page of the array could not be mapped.
constexpr int16_t kArrayMapFailed = -3;
// create: all nine handles are in use.
constexpr int16_t kArrayNoSlot = -4;

// Where create puts an array: the memory kinds its auxB takes.
enum class ArrayMemory : int16_t { kExpanded = -1, kOrdinary = 1 };

// The array create makes, by name: its element size in bytes, its number of
// elements and its memory.
struct ArrayShape {
  uint16_t elementSize = 0;
  int32_t elementCount = 0;
  ArrayMemory memory = ArrayMemory::kExpanded;
};

struct ArraySlot {
  uint16_t memoryHandle = 0;  // 0 when the slot is free
  uint16_t sizeInPages = 0;
  int16_t memoryKind = 0;  // -1 expanded, 1 conventional, 0 free
  uint16_t elementSize = 0;
  uint32_t elementCount = 0;
  uint16_t elementsPerPage = 0;
  std::vector<uint8_t> conventional;  // the conventional variant's memory
};

class ArrayManager {
 public:
  static constexpr int kSlots = 10;  // slots 1..9 are handed out
  static constexpr int kPageSize = 16384;

  explicit ArrayManager(ui::Toolkit& tk) : tk_(tk) {}

  // A new array of auxLongA elements of auxA bytes (1..32768; at most a page
  // in expanded memory), each a copy of `fill`, in expanded memory when auxB
  // is negative, in ordinary memory when positive. Returns its handle (> 0),
  // or kArrayNoSlot, kArrayBadArgument (also for auxB 0), kArrayNoSuchArray
  // (no memory for it) or kArrayMapFailed; on failure no memory is held.
  int16_t create(const void* fill, const ui::UiBlock& b);
  // The same with auxA, auxB and auxLongA written from `shape`.
  int16_t create(const void* fill, const ArrayShape& shape, ui::UiBlock& b);
  // Frees the array and its memory. kArrayOk, or kArrayNoSuchArray.
  int16_t release(int16_t handle);
  // Copies one element from buf into element *index (0-based) / from the
  // element into buf. kArrayOk, kArrayNoSuchArray, kArrayBadArgument (index
  // out of range) or kArrayMapFailed; on failure nothing is copied. Both
  // leave the element's page mapped into frame page 0.
  int16_t put(int16_t handle, const int32_t* index, const void* buf);
  int16_t get(int16_t handle, const int32_t* index, void* buf);
  // Elements index..index + *count - 1 as one block, for bulk copies: the
  // address of element `index` with its page mapped into the given frame
  // page, and *count cut to the elements from there on that share its page.
  // nullptr (and *count 0) for an index out of range or a page that cannot
  // be mapped.
  uint8_t* elementRun(int16_t handle, int32_t index, int32_t* count, uint8_t physical);

  // The slot a valid handle names, or nullptr.
  ArraySlot* slotOf(int16_t handle);
  // Address of element i of a slot, with its page mapped into frame page 0;
  // nullptr when the page cannot be mapped.
  uint8_t* elementAddress(ArraySlot& s, uint32_t i);
  // Maps a logical page of an expanded-memory slot into a frame page and
  // returns that window; nullptr when the page cannot be mapped.
  uint8_t* mapPage(const ArraySlot& s, uint16_t logical, uint8_t physical);

  // The handle of slot s: the slot number in the high byte, its complement
  // to 256 in the low one, so that a stray number is seldom taken for one.
  static int16_t HandleOfSlot(int s) { return int16_t((s << 8) | (256 - s)); }

 private:
  void freeSlot(ArraySlot& s);
  ui::Toolkit& tk_;
  std::array<ArraySlot, kSlots + 1> slots_{};
};

}  // namespace logbook
