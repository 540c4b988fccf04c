// An answer's bytes on their way to a stream: each piece is written in
// place, into room made for the most it can take, and held in blocks of
// 64 KiB until written out.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

class OutputBlocks {
 public:
  // Holds every byte until write(): a reader that is slow to take the
  // output holds up nothing before that.
  OutputBlocks() = default;
  // Writes the held bytes to `streamTo` as each block fills, so that what is
  // held stays one block.
  explicit OutputBlocks(std::FILE* streamTo) : streamTo_(streamTo) {}

  // Where to write at most n more bytes; a piece larger than a block gets a
  // block of its own.
  char* room(size_t n);
  // Keeps what was written at the last room() up to end.
  void keep(const char* end);
  // Writes every byte held to out, in order, and holds none after. The
  // stream's errors are left to the caller (ferror, fflush).
  void write(std::FILE* out);

 private:
  static constexpr size_t kBlock = 64 * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0, used = 0;
  };
  std::vector<Block> blocks_;
  std::FILE* streamTo_ = nullptr;
};

}  // namespace platform
