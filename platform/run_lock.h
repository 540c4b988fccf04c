// One run per directory: an advisory lock on the directory that holds the
// files, taken before anything is drawn or read and held for the whole run.
// The lock goes with the process, however it ends, so nothing is left
// behind to block the next run; no lock file is made.
#pragma once

#include <string>

namespace platform {

class RunLock {
 public:
  enum class Result {
    kTaken,
    kHeld,         // another process holds the directory
    kUnavailable,  // the directory cannot be locked (no read access, or a
                   // file system without locks): the run goes on unguarded
  };

  RunLock() = default;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();  // lets go

  // Takes the lock of a directory ("." for the current one) without waiting.
  Result take(const std::string& directory);
  void release();

 private:
  int fd_ = -1;
};

}  // namespace platform
