/*
 * Passes blocks of output from the calling thread to one writer thread. The caller fills filling_
 * without a lock, through room() and then keep(), and mutex_ guards the queues the two threads
 * share. When no block was handed over, no thread is started and finish() writes the bytes itself.
 */
#include "platform/background_output.h"

#include <algorithm>

namespace platform {

BackgroundOutput::~BackgroundOutput() {
  finish();
}

char* BackgroundOutput::room(size_t n) {
  if (filling_.size - filling_.used >= n) return filling_.bytes.get() + filling_.used;
  if (filling_.used > 0) handOver();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (n <= kBlock && !spare_.empty()) {
      filling_ = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  if (filling_.size < n) {
    const size_t size = std::max(kBlock, n);
    filling_ = {std::make_unique_for_overwrite<char[]>(size), size, 0};
  }
  filling_.used = 0;
  return filling_.bytes.get();
}

void BackgroundOutput::keep(const char* end) {
  filling_.used = size_t(end - filling_.bytes.get());
}

void BackgroundOutput::handOver() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    full_.push_back(std::move(filling_));
  }
  // The move nulls only the bytes pointer; without this reset the old size would let room() hand
  // out space behind it.
  filling_ = Block();
  if (!writer_.joinable())
    writer_ = std::thread(&BackgroundOutput::write, this);
  else
    changed_.notify_one();
}

void BackgroundOutput::write() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !full_.empty() || finishing_; });
    // An empty queue here means finishing_ is set, so blocks still queued are written before the
    // thread ends.
    if (full_.empty()) return;
    Block b = std::move(full_.front());
    full_.pop_front();
    // Unlocked for the write, so that a slow stream does not hold up room() or handOver() on the
    // mutex.
    lock.unlock();
    const bool wrote = std::fwrite(b.bytes.get(), 1, b.used, out_) == b.used;
    lock.lock();
    failed_ = failed_ || !wrote;
    // Only whole blocks are filled again: a large piece's goes.
    if (b.size == kBlock) spare_.push_back(std::move(b));
  }
}

bool BackgroundOutput::finish() {
  if (finished_) return !failed_;
  finished_ = true;
  if (writer_.joinable()) {
    if (filling_.used > 0) handOver();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finishing_ = true;
    }
    changed_.notify_one();
    writer_.join();
  } else if (filling_.used > 0) {
    // Nothing was handed over: the answer fits one block, written here.
    failed_ = std::fwrite(filling_.bytes.get(), 1, filling_.used, out_) != filling_.used;
  }
  filling_ = Block();
  // fflush stands first so that an earlier failure cannot short-circuit it away.
  failed_ = std::fflush(out_) != 0 || std::ferror(out_) || failed_;
  return !failed_;
}

}  // namespace platform
