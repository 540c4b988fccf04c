#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

// Tries after a change of the file under the name; more than a few means
// something keeps swapping it, and the run is refused.
constexpr int kTries = 50;

}  // namespace

RunLock::~RunLock() {
  release();
}

// flock, not fcntl: an fcntl lock would go as soon as the process closed
// any descriptor of the file, which every operation on the log opens and
// closes. The descriptor is read-only, so a read-only log is still locked
// and its refusal comes from the first write as before.
RunLock::Result RunLock::take(Disk& disk, const std::string& logPath, bool create,
                              std::string* why) {
  release();
  why->clear();
  auto failed = [&](int error, Result r = Result::kCannotOpen) {
    *why = DosErrorText(DosErrorOfErrno(error));
    return r;
  };
  for (int tries = 0; tries < kTries; ++tries) {
    // The name is looked at first, so a FIFO or a device is never opened.
    struct stat named;
    if (::stat(logPath.c_str(), &named) == 0) {
      if (!S_ISREG(named.st_mode)) {
        *why = NotARegularFile(named.st_mode);
        return Result::kNotAFile;
      }
    } else if (errno != ENOENT) {
      return failed(errno);
    } else if (!create) {
      return Result::kMissing;
    }
    bool made = false;
    // O_NONBLOCK: should a FIFO take the file's place after the look, the
    // open still does not wait for a writer.
    int fd = ::open(logPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
      // O_EXCL does not follow a link, so a dangling one is made at its target.
      const std::string target = FollowLinks(logPath);
      fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0 && errno == EEXIST) continue;  // made meanwhile by another run
      made = fd >= 0;
    }
    if (fd < 0) return failed(errno);
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
      const int e = errno;
      ::close(fd);
      return failed(e);
    }
    if (!S_ISREG(opened.st_mode)) {
      ::close(fd);
      *why = NotARegularFile(opened.st_mode);
      return Result::kNotAFile;
    }
    if (made) {
      // A new log is on the disk, name and all, before the run goes on.
      if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
        const int e = errno;
        ::close(fd);
        return failed(e);
      }
      if (DosError e = SyncDirectoryOf(disk, FollowLinks(logPath)); e != DosError::kNone) {
        ::close(fd);
        *why = DosErrorText(e);
        return Result::kCannotOpen;
      }
    }
    int r;
    do {
      r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
      const int e = errno;
      ::close(fd);
      if (e == EWOULDBLOCK) return Result::kHeld;
      if (e == ENOLCK || e == EINVAL || e == EOPNOTSUPP) {
        *why = "the file system keeps no locks, so a second run could not be kept out";
        return Result::kFailed;
      }
      return failed(e, Result::kFailed);
    }
    // The lock counts only when the name still leads to the locked file: a
    // rewrite of another run may have renamed its new log in meanwhile.
    struct stat now;
    if (::stat(logPath.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
        now.st_ino == opened.st_ino) {
      fd_ = fd;
      return Result::kTaken;
    }
    ::close(fd);
  }
  *why = "the file keeps changing under its name";
  return Result::kFailed;
}

void RunLock::adopt(int fd) {
  release();
  fd_ = fd;
}

void RunLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor lets go of the lock
  fd_ = -1;
}

}  // namespace platform
