/*
 * Keeps the toolkit's use of expanded memory behind a detected page frame and a list of held
 * handles. DetectExpandedMemory has to run first, since a zero page frame segment makes counting
 * and allocating fail at once. Allocation adds handles to the list, release removes them, and the
 * final clean-up frees whatever is left.
 */
#include "ui/ems_access.h"

#include <algorithm>

namespace ui {

namespace {
constexpr size_t kMaxHandles = 64;  // the toolkit's handle list
}

void DetectExpandedMemory(Toolkit& tk) {
  platform::ExpandedMemory& ems = tk.m.ems;
  // Cleared first, so each early return below leaves the toolkit without expanded memory.
  tk.pageFrameSegment = 0;
  if (!ems.deviceReady()) return;
  uint8_t version = 0;
  if (ems.getVersion(&version) != platform::ems::kOk || version < 0x32) return;
  uint16_t segment = 0;
  if (ems.getPageFrame(&segment) != platform::ems::kOk) return;
  tk.pageFrameSegment = segment;
}

int32_t FreeExpandedPages(Toolkit& tk) {
  tk.lastError = kUiOk;
  if (tk.pageFrameSegment == 0) {
    tk.lastError = kUiBadArgument;
    return -1;
  }
  uint16_t free = 0, total = 0;
  uint8_t status = tk.m.ems.getPageCounts(&free, &total);
  if (status != platform::ems::kOk) {
    tk.lastError = status;
    return -1;
  }
  // The wider signed result keeps a count of 65535 distinct from -1.
  return free;
}

uint8_t AllocateExpandedPages(Toolkit& tk, uint16_t count, uint16_t* handle) {
  if (tk.pageFrameSegment == 0) return platform::ems::kInternalError;
  uint8_t status = tk.m.ems.allocatePages(count, handle);
  if (status != platform::ems::kOk) return status;
  // With 64 handles already listed, the new pages go straight back, as the clean-up could not find
  // them otherwise.
  if (tk.emsHandles.size() >= kMaxHandles) {
    tk.m.ems.deallocatePages(*handle);
    return platform::ems::kNoHandles;
  }
  tk.emsHandles.push_back(*handle);
  return platform::ems::kOk;
}

uint8_t ReleaseExpandedPages(Toolkit& tk, uint16_t handle) {
  auto it = std::find(tk.emsHandles.begin(), tk.emsHandles.end(), handle);
  // An unlisted handle is still passed to the manager.
  if (it != tk.emsHandles.end()) tk.emsHandles.erase(it);
  return tk.m.ems.deallocatePages(handle);
}

uint8_t* MapExpandedPage(Toolkit& tk, uint16_t handle, uint16_t logical, uint8_t physical) {
  if (tk.m.ems.mapPage(handle, logical, physical) != platform::ems::kOk) return nullptr;
  return tk.m.ems.frame(physical);
}

void ReleaseAllExpandedPages(Toolkit& tk) {
  for (uint16_t h : tk.emsHandles) tk.m.ems.deallocatePages(h);
  tk.emsHandles.clear();
}

}  // namespace ui
