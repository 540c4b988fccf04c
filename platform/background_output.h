// An answer's bytes written to a stream by a thread of its own while the
// caller goes on making them: each piece is written in place, into room
// made for the most it can take, in blocks of 64 KiB; a full block goes to
// the thread, which writes it out and gives it back to be filled again.
// The caller never waits for the stream (a slow reader of it holds up
// nothing the caller holds, such as a lock), only in finish(): what the
// stream has not taken yet is held meanwhile, the whole answer at most.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class BackgroundOutput {
 public:
  // Writes to out, which nothing else writes to until finish().
  explicit BackgroundOutput(std::FILE* out) : out_(out) {}
  // Finishes, when finish() was not called.
  ~BackgroundOutput();
  BackgroundOutput(const BackgroundOutput&) = delete;
  BackgroundOutput& operator=(const BackgroundOutput&) = delete;

  // Where to write at most n more bytes; a piece larger than a block gets a
  // block of its own.
  char* room(size_t n);
  // Keeps what was written at the last room() up to end.
  void keep(const char* end);
  // Writes what is still held, waits (asleep) until every byte is written
  // and flushes the stream: false when a write or the flush failed. Nothing
  // more is written after it.
  bool finish();

 private:
  static constexpr size_t kBlock = 64 * 1024;
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0, used = 0;
  };
  // Hands the block being filled to the writer, starting it the first time.
  void handOver();
  // The writer: writes each block handed over, in order, until finished.
  void write();

  std::FILE* out_;
  Block filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Block> full_;    // handed over, not yet written
  std::vector<Block> spare_;  // written, to be filled again
  bool finishing_ = false, failed_ = false, finished_ = false;
  std::thread writer_;
};

}  // namespace platform
