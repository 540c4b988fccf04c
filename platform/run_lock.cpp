#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/file_calls.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

// Tries after a change of the file under the name; more than a few means
// something keeps swapping it, and the run is refused.
constexpr int kTries = 50;

using Result = RunLock::Result;

// A step of a try either lets it go on (nothing) or ends the take with
// this answer, *why set.
using Outcome = std::optional<Result>;

Outcome Failed(int error, std::string* why, Result r = Result::kCannotOpen) {
  *why = DosErrorText(DosErrorOfErrno(error));
  return r;
}

Outcome NotAFile(unsigned mode, std::string* why) {
  *why = NotARegularFile(mode);
  return Result::kNotAFile;
}

// The name is looked at first, so a FIFO or a device is never opened; a
// missing log goes on only when it is to be made.
Outcome LookAtName(const std::string& logPath, bool create, std::string* why) {
  struct stat named;
  if (::stat(logPath.c_str(), &named) == 0)
    return S_ISREG(named.st_mode) ? Outcome() : NotAFile(named.st_mode, why);
  if (errno != ENOENT) return Failed(errno, why);
  return create ? Outcome() : Result::kMissing;
}

// What opening the log came to: the descriptor, -1 with errno set, or
// kMadeMeanwhile.
constexpr int kMadeMeanwhile = -2;

// Opens the log read-only, without waiting on what may have taken its
// place; a missing one is made when create is set (*made then true).
int OpenLog(const std::string& logPath, bool create, bool* made) {
  *made = false;
  // O_NONBLOCK: should a FIFO take the file's place after the look, the
  // open still does not wait for a writer.
  int fd = ::open(logPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // O_EXCL does not follow a link, so a dangling one is made at its target.
    const std::string target = FollowLinks(logPath);
    fd = ::open(target.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) return kMadeMeanwhile;  // by another run
    *made = fd >= 0;
  }
  return fd;
}

// What the open file is (into *opened): only a regular file goes on.
Outcome CheckOpened(int fd, struct stat* opened, std::string* why) {
  if (::fstat(fd, opened) != 0) return Failed(errno, why);
  return S_ISREG(opened->st_mode) ? Outcome() : NotAFile(opened->st_mode, why);
}

// A new log is on the disk, name and all, before the run goes on.
Outcome PutMadeLogOnDisk(Disk& disk, int fd, const std::string& logPath, std::string* why) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return Failed(errno, why);
  if (DosError e = SyncDirectoryOf(disk, FollowLinks(logPath)); e != DosError::kNone) {
    *why = DosErrorText(e);
    return Result::kCannotOpen;
  }
  return {};
}

// flock, not fcntl: an fcntl lock would go as soon as the process closed
// any descriptor of the file, which every operation on the log opens and
// closes. The descriptor is read-only, so a read-only log is still locked
// and its refusal comes from the first write as before.
Outcome Lock(int fd, std::string* why) {
  int r;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return {};
  if (errno == EWOULDBLOCK) return Result::kHeld;
  if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) {
    *why = "the file system keeps no locks, so a second run could not be kept out";
    return Result::kFailed;
  }
  return Failed(errno, why, Result::kFailed);
}

// The lock counts only when the name still leads to the locked file: a
// rewrite of another run may have renamed its new log in meanwhile.
bool NameLeadsTo(const std::string& logPath, const struct stat& opened) {
  struct stat now;
  return ::stat(logPath.c_str(), &now) == 0 && now.st_dev == opened.st_dev &&
         now.st_ino == opened.st_ino;
}

}  // namespace

RunLock::~RunLock() {
  release();
}

// Each try: look at the name, open (or make) the file, check what was
// opened, put a new log on the disk, lock it, and keep the lock when the
// name still leads there.
RunLock::Result RunLock::take(Disk& disk, const std::string& logPath, bool create,
                              std::string* why) {
  release();
  why->clear();
  for (int tries = 0; tries < kTries; ++tries) {
    if (Outcome end = LookAtName(logPath, create, why)) return *end;
    bool made = false;
    const int fd = OpenLog(logPath, create, &made);
    if (fd == kMadeMeanwhile) continue;
    if (fd < 0) return *Failed(errno, why);
    struct stat opened;
    Outcome end = CheckOpened(fd, &opened, why);
    if (!end && made) end = PutMadeLogOnDisk(disk, fd, logPath, why);
    if (!end) end = Lock(fd, why);
    if (!end && NameLeadsTo(logPath, opened)) {
      fd_ = fd;
      return Result::kTaken;
    }
    ::close(fd);
    if (end) return *end;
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
