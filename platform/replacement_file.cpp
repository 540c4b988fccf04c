#include "platform/replacement_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/file_attributes.h"
#include "platform/file_calls.h"
#include "platform/journal.h"
#include "platform/run_lock.h"

namespace platform {

namespace {

// Read-only for a DOS user; see ReplacementFile.
bool ReadOnly(const std::string& path, const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

}  // namespace

ReplacementFile::ReplacementFile(Disk& disk) : disk_(disk) {}

ReplacementFile::~ReplacementFile() {
  fail(DosError::kNone);
}

DosError ReplacementFile::fail(DosError e) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    if (mode_ == Mode::kRename) Remove(disk_, temp_);
  }
  journal_.reset();  // see InPlaceRewrite::abandon
  return e;
}

DosError ReplacementFile::open(const std::string& path) {
  fail(DosError::kNone);
  path_ = FollowLinks(path);
  temp_ = path_ + ".new";
  mode_ = Mode::kRename;
  struct stat old, dir;
  const bool exists = ::stat(path_.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return DosErrorOfErrno(errno);
  if (exists && !S_ISREG(old.st_mode)) return DosError::kPathFileAccess;
  if (exists && ReadOnly(path_, old)) return DosError::kPermissionDenied;
  const std::string dirPath = FolderOf(path_);
  if (::stat(dirPath.c_str(), &dir) != 0) return DosErrorOfErrno(errno);
  const bool takesNewFile = !ReadOnly(dirPath, dir);
  if (!exists && !takesNewFile) return DosError::kPermissionDenied;
  // A rename would split hard links, or cannot be made in this folder.
  if (exists && (old.st_nlink > 1 || !takesNewFile)) return openJournal(old.st_dev, old.st_ino);
  // A temporary left behind by a run that ended half-way is removed
  // whatever its permissions; one that cannot be removed (a folder by that
  // name, a failing disk) is the failure, unless the folder lets no file go,
  // which the journal gets around.
  if (DosError e = Remove(disk_, temp_); e != DosError::kNone)
    return exists && NoNewFile(e) ? openJournal(old.st_dev, old.st_ino) : e;
  if (int e = disk_.fault(DiskOp::kOpen)) {
    const DosError d = DosErrorOfErrno(e);
    return exists && NoNewFile(d) ? openJournal(old.st_dev, old.st_ino) : d;
  }
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const DosError d = DosErrorOfErrno(errno);
    return exists && NoNewFile(d) ? openJournal(old.st_dev, old.st_ino) : d;
  }
  if (!exists) return DosError::kNone;
  // The new file gets the old one's owner and group (root rewriting a
  // user's log), or the rewrite goes in place; the bits come after, as a
  // change of owner clears the set-id ones.
  struct stat made;
  if (::fstat(fd_, &made) != 0) return fail(DosErrorOfErrno(errno));
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
    fail(DosError::kNone);
    mode_ = Mode::kRename;
    return openJournal(old.st_dev, old.st_ino);
  }
  if (::fchmod(fd_, old.st_mode & 07777) != 0) return fail(DosErrorOfErrno(errno));
  // The ACL and the user's attributes go over too (the ACL after the bits,
  // whose group bits are its mask), or the rewrite goes in place.
  if (!CopyUserAttributes(path_, fd_)) {
    fail(DosError::kNone);
    mode_ = Mode::kRename;
    return openJournal(old.st_dev, old.st_ino);
  }
  return DosError::kNone;
}

DosError ReplacementFile::openJournal(uint64_t device, uint64_t inode) {
  mode_ = Mode::kJournal;
  journal_ = std::make_unique<InPlaceRewrite>(disk_);
  const DosError e = journal_->open(path_, device, inode);
  if (e != DosError::kNone) journal_.reset();
  return e;
}

DosError ReplacementFile::openInPlace(const std::string& path) {
  fail(DosError::kNone);
  path_ = path;
  temp_.clear();
  mode_ = Mode::kInPlace;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return DosErrorOfErrno(errno);
  if (!S_ISREG(st.st_mode)) return DosError::kPathFileAccess;
  if (ReadOnly(path, st)) return DosError::kPermissionDenied;
  if (int e = disk_.fault(DiskOp::kOpen)) return DosErrorOfErrno(e);
  fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return DosErrorOfErrno(errno);
  return DosError::kNone;
}

DosError ReplacementFile::write(std::string_view bytes) {
  if (mode_ == Mode::kJournal) return journal_ ? journal_->write(bytes) : DosError::kPathFileAccess;
  if (fd_ < 0) return DosError::kPathFileAccess;
  DosError e = WriteAll(disk_, fd_, bytes.data(), bytes.size(), -1);
  return e == DosError::kNone ? e : fail(e);
}

DosError ReplacementFile::commit(RunLock* lock) {
  if (mode_ == Mode::kJournal) return journal_ ? journal_->commit() : DosError::kPathFileAccess;
  if (fd_ < 0) return DosError::kPathFileAccess;
  if (DosError e = Flush(disk_, fd_); e != DosError::kNone) return fail(e);
  if (mode_ == Mode::kRename) {
    // Locked before it takes the name, so a run that opens the name at any
    // moment finds a locked file.
    if (lock && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) return fail(DosErrorOfErrno(errno));
    const int renameErrno = disk_.fault(DiskOp::kRename);
    if (renameErrno || ::rename(temp_.c_str(), path_.c_str()) != 0) {
      DosError e = DosErrorOfErrno(renameErrno ? renameErrno : errno);
      return fail(e);
    }
  }
  int closed = 0, closeErrno = 0;
  if (lock && mode_ == Mode::kRename) {
    lock->adopt(fd_);  // open for the rest of the run, as the lock's descriptor
  } else {
    closed = ::close(fd_);
    closeErrno = errno;
  }
  fd_ = -1;
  if (closed != 0 && closeErrno != EINTR) return DosErrorOfErrno(closeErrno);
  return mode_ == Mode::kRename ? SyncDirectoryOf(disk_, path_) : DosError::kNone;
}

std::string ReplacementFile::failedFile(const std::string& path) const {
  std::string journal = journal_ ? journal_->failedJournal() : std::string();
  return journal.empty() ? path : journal;
}

DosError RemoveLeftover(Disk& disk, const std::string& path, bool* removed) {
  const std::string temp = FollowLinks(path) + ".new";
  struct stat st;
  *removed = ::lstat(temp.c_str(), &st) == 0;
  if (!*removed) return DosError::kNone;
  if (DosError e = Remove(disk, temp); e != DosError::kNone) return e;
  return SyncDirectoryOf(disk, temp);
}

}  // namespace platform
