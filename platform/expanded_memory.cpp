#include "platform/expanded_memory.h"

#include <cstring>

namespace platform {

ExpandedMemory::ExpandedMemory(int freePages)
    : installed_(freePages > 0), total_(freePages), free_(freePages) {}

uint8_t ExpandedMemory::getPageFrame(uint16_t* segment) const {
  if (!installed_) return ems::kInternalError;
  *segment = 0xE000;
  return ems::kOk;
}

uint8_t ExpandedMemory::getPageCounts(uint16_t* unallocated, uint16_t* total) const {
  if (!installed_) return ems::kInternalError;
  *unallocated = uint16_t(free_);
  *total = uint16_t(total_);
  return ems::kOk;
}

uint8_t ExpandedMemory::allocatePages(uint16_t count, uint16_t* handle) {
  if (!installed_) return ems::kInternalError;
  if (count == 0) return ems::kZeroPages;
  if (count > total_) return ems::kTooManyPages;
  if (count > free_) return ems::kNotEnoughFree;
  if (handles_.size() >= 255) return ems::kNoHandles;
  while (handles_.count(nextHandle_) || nextHandle_ == 0) ++nextHandle_;
  Allocation a;
  a.pages.reserve(count);
  for (int i = 0; i < count; ++i) {
    a.pages.emplace_back(new uint8_t[ems::kPageSize]);
    std::memset(a.pages.back().get(), 0, ems::kPageSize);
  }
  free_ -= count;
  *handle = nextHandle_;
  handles_.emplace(nextHandle_++, std::move(a));
  return ems::kOk;
}

uint8_t ExpandedMemory::mapPage(uint16_t handle, uint16_t logical, uint8_t physical) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return ems::kBadHandle;
  if (physical >= ems::kFramePages) return ems::kBadPhysicalPage;
  if (logical >= it->second.pages.size()) return ems::kBadLogicalPage;
  mapped_[physical] = it->second.pages[logical].get();
  return ems::kOk;
}

uint8_t ExpandedMemory::deallocatePages(uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return ems::kBadHandle;
  for (auto& p : it->second.pages)
    for (auto& m : mapped_)
      if (m == p.get()) m = nullptr;
  free_ += int(it->second.pages.size());
  handles_.erase(it);
  return ems::kOk;
}

uint8_t ExpandedMemory::getVersion(uint8_t* bcd) const {
  if (!installed_) return ems::kInternalError;
  *bcd = 0x40;
  return ems::kOk;
}

uint8_t* ExpandedMemory::frame(int physical) {
  if (physical < 0 || physical >= ems::kFramePages) return nullptr;
  return mapped_[physical];
}

}  // namespace platform
