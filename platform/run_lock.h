// One run per log: an advisory lock on the log file itself, however its
// name reaches it (symbolic links, hard links, a linked folder, a folder
// that may be written but not read), taken before anything is drawn or read
// and held for the whole run. A rewrite that renames a new log in locks the
// new file first and hands the lock over (ReplacementFile::commit), so the
// file the name leads to is locked at every moment. The lock goes with the
// process, however it ends, so nothing is left behind to block the next
// run; no lock file is made.
#pragma once

#include <string>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

class RunLock {
 public:
  enum class Result {
    kTaken,
    kHeld,        // another process holds the log
    kMissing,     // there is no log, and take was not to make one
    kNotAFile,    // the name leads to a FIFO, a device, a socket or a folder
    kCannotOpen,  // the log cannot be looked at, opened or made; *why says why
    kFailed,      // the log cannot be locked; *why says why
  };

  RunLock() = default;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock();  // lets go

  // Takes the lock of the log a path names without waiting. A missing log
  // is made empty on disk when create is set (and flushed, with its
  // folder), else
  // the answer is kMissing. A name that leads to anything but a regular
  // file is refused without opening it in a way that could block. For
  // kNotAFile, kCannotOpen and kFailed, *why is the reason in words (the
  // DosError's words where there is one). Once the file is locked, the path is looked up
  // again: a rewrite of another run that renamed a new log in meanwhile
  // makes it try again on that one.
  Result take(Disk& disk, const std::string& logPath, bool create, std::string* why);
  // Holds the lock of the file fd is open on, already locked by the caller,
  // from now on (taking over fd) and lets go of the old one.
  void adopt(int fd);
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
