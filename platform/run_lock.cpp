#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

RunLock::~RunLock() {
  release();
}

// flock, not fcntl: an fcntl lock would go as soon as the process closed
// any descriptor of the directory, which the file services open to flush
// it after a rewrite. The log itself cannot carry the lock, as a rewrite
// puts a new file in its place.
RunLock::Result RunLock::take(const std::string& directory) {
  release();
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Result::kUnavailable;
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::kHeld : Result::kUnavailable;
  }
  fd_ = fd;
  return Result::kTaken;
}

void RunLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor lets go of the lock
  fd_ = -1;
}

}  // namespace platform
