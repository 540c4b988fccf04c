// Expanded memory as a LIM 3.2+ manager offers it: 16 KB logical pages
// allocated under a handle and mapped into a four-page frame. Pages live in
// ordinary memory, reserved when allocated and taken from the system only
// where they are first written: a page never written costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace platform {

// Manager status bytes (AH after the call).
namespace ems {
constexpr uint8_t kOk = 0x00, kInternalError = 0x80, kBadHandle = 0x83, kNoHandles = 0x85,
                  kTooManyPages = 0x87, kNotEnoughFree = 0x88, kZeroPages = 0x89,
                  kBadLogicalPage = 0x8A, kBadPhysicalPage = 0x8B;
constexpr int kPageSize = 16384;
constexpr int kFramePages = 4;
}  // namespace ems

class ExpandedMemory {
 public:
  // freePages 0 means no expanded memory is installed.
  explicit ExpandedMemory(int freePages = 2048);

  // Whether the device EMMXXXX0 opens and reports ready.
  bool deviceReady() const { return installed_; }

  uint8_t getPageFrame(uint16_t* segment) const;                        // 41h
  uint8_t getPageCounts(uint16_t* unallocated, uint16_t* total) const;  // 42h
  // New pages read as zeros. std::bad_alloc when the system has no room.
  uint8_t allocatePages(uint16_t count, uint16_t* handle);               // 43h
  uint8_t mapPage(uint16_t handle, uint16_t logical, uint8_t physical);  // 44h
  uint8_t deallocatePages(uint16_t handle);                              // 45h
  uint8_t getVersion(uint8_t* bcd) const;                                // 46h

  // The memory seen through a physical page of the frame (0..3); nullptr
  // while nothing is mapped there.
  uint8_t* frame(int physical);

 private:
  // The pages of one handle, one anonymous mapping: the system zeroes a
  // page when it is first touched.
  class Allocation {
   public:
    explicit Allocation(uint16_t count);
    Allocation(Allocation&& other) noexcept;
    Allocation& operator=(Allocation&&) = delete;
    ~Allocation();
    uint16_t count() const { return count_; }
    uint8_t* page(uint16_t logical) const { return base_ + size_t(logical) * ems::kPageSize; }

   private:
    uint8_t* base_;
    uint16_t count_;
  };
  bool installed_;
  int total_;
  int free_;
  uint16_t nextHandle_ = 1;
  std::map<uint16_t, Allocation> handles_;
  uint8_t* mapped_[ems::kFramePages] = {};
};

}  // namespace platform
