/*
 * Pieces go into the last block: room() gives the place, the caller fills it, and keep() counts it
 * in before the next room() or write().
 */
#include "platform/output_blocks.h"

#include <algorithm>

namespace platform {

char* OutputBlocks::room(size_t n) {
  const auto fits = [&] {
    return !blocks_.empty() && blocks_.back().size - blocks_.back().used >= n;
  };
  if (!fits()) {
    // What is held goes out, and its block is written into again.
    if (streamTo_) write(streamTo_);
    // Without a stream, 65000 of 65536 bytes used leave 536, so n = 1000 takes a new block.
    if (!fits()) {
      const size_t size = std::max(kBlock, n);
      blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
    }
  }
  return blocks_.back().bytes.get() + blocks_.back().used;
}

void OutputBlocks::keep(const char* end) {
  blocks_.back().used = size_t(end - blocks_.back().bytes.get());
}

void OutputBlocks::write(std::FILE* out) {
  for (Block& b : blocks_) {
    std::fwrite(b.bytes.get(), 1, b.used, out);
    b.used = 0;
  }
  // The last block stays, emptied, for room() to fill again.
  if (!blocks_.empty()) blocks_.erase(blocks_.begin(), blocks_.end() - 1);
}

}  // namespace platform
