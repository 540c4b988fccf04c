// The toolkit's access to expanded memory: finding the manager, the free
// page count, and the list of page allocations the toolkit holds (given back
// when the program ends).
#pragma once

#include <cstdint>

#include "ui/ui_block.h"

namespace ui {

// Finds the expanded-memory manager and notes its page frame (0 when there
// is no usable manager).
void DetectExpandedMemory(Toolkit& tk);
// Unallocated pages, or -1 (with LastError set) when there is no expanded
// memory or the manager fails.
int32_t FreeExpandedPages(Toolkit& tk);
// Allocates pages and enters the handle in the toolkit's list; returns the
// manager status (non-zero on failure, nothing held then).
uint8_t AllocateExpandedPages(Toolkit& tk, uint16_t count, uint16_t* handle);
// Gives pages back and drops the handle from the list.
uint8_t ReleaseExpandedPages(Toolkit& tk, uint16_t handle);
// Maps a logical page into a physical page of the frame (0 unless told) and
// returns that window, or nullptr when the mapping fails.
uint8_t* MapExpandedPage(Toolkit& tk, uint16_t handle, uint16_t logical, uint8_t physical = 0);
// Gives back every allocation the toolkit still holds (at program end).
void ReleaseAllExpandedPages(Toolkit& tk);

}  // namespace ui
