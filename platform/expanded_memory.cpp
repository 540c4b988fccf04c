/*
 * Hands out 16 KB pages by handle and shows them through the slots of a four-page frame.
 * allocatePages backs a handle with one anonymous mapping, mapPage points a slot at one of its
 * pages, and frame gives that pointer to the caller. The free count falls and rises with
 * allocation and release. Slots hold bare pointers into the mappings, so deallocatePages clears
 * them before the mapping goes.
 */
#include "platform/expanded_memory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace platform {

ExpandedMemory::Allocation::Allocation(uint16_t count) : base_(nullptr), count_(count) {
  void* p = ::mmap(nullptr, size_t(count) * ems::kPageSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = static_cast<uint8_t*>(p);
}

// Leaves the source with a null base, so its destructor unmaps nothing and the pages keep their
// address.
ExpandedMemory::Allocation::Allocation(Allocation&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)), count_(std::exchange(other.count_, 0)) {}

ExpandedMemory::Allocation::~Allocation() {
  if (base_) ::munmap(base_, size_t(count_) * ems::kPageSize);
}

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
  // With 2048 pages in all and 100 free, a request for 3000 gives kTooManyPages and one for 200
  // gives kNotEnoughFree.
  if (count > total_) return ems::kTooManyPages;
  if (count > free_) return ems::kNotEnoughFree;
  if (handles_.size() >= 255) return ems::kNoHandles;
  while (handles_.count(nextHandle_) || nextHandle_ == 0) ++nextHandle_;
  // The mapping is made before the count is lowered: if it throws std::bad_alloc, free_ is still
  // right.
  handles_.emplace(nextHandle_, Allocation(count));
  free_ -= count;
  *handle = nextHandle_++;
  return ems::kOk;
}

uint8_t ExpandedMemory::mapPage(uint16_t handle, uint16_t logical, uint8_t physical) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return ems::kBadHandle;
  if (physical >= ems::kFramePages) return ems::kBadPhysicalPage;
  if (logical >= it->second.count()) return ems::kBadLogicalPage;
  mapped_[physical] = it->second.page(logical);
  return ems::kOk;
}

uint8_t ExpandedMemory::deallocatePages(uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return ems::kBadHandle;
  // One page may show in several slots, so every slot is compared; one left behind would point at
  // unmapped memory.
  for (uint16_t logical = 0; logical < it->second.count(); ++logical)
    for (auto& m : mapped_)
      if (m == it->second.page(logical)) m = nullptr;
  free_ += int(it->second.count());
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
