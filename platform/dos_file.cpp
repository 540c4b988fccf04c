/*
 * Opens, reads, writes, replaces and deletes files through POSIX calls and reports failures as
 * DosError. The Disk passed in is asked before the operations it counts, so an armed rule takes
 * the same error path as a real failure. ReplacementFile::open chooses between a temporary file,
 * which commit renames over the old name, and a journalled rewrite in place; write and commit then
 * follow the chosen mode. A failed write or commit of the temporary goes through fail, which drops
 * it and leaves the old file as it was.
 */
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/disk.h"
#include "platform/file_attributes.h"
#include "platform/file_calls.h"
#include "platform/journal.h"
#include "platform/run_lock.h"

namespace platform {

namespace {

// ENOENT comes out as kPathNotFound here, so callers that want kFileNotFound test for ENOENT
// before they call this. Any value not listed becomes kPathFileAccess.
DosError FromErrno(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return DosError::kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyFiles;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return DosError::kDiskNotReady;
    case EIO:
      return DosError::kDeviceIo;
    case EBADMSG:
    case EUCLEAN:
      return DosError::kDiskMedia;
    case ENAMETOOLONG:
      return DosError::kBadFileName;
    case ENOENT:
    case ENOTDIR:
      return DosError::kPathNotFound;
    default:
      return DosError::kPathFileAccess;
  }
}

}  // namespace

// Writes all n bytes, going on after short writes and interrupted calls. An offset of 0 or more is
// a place in the file; a negative one means the descriptor's own position, as ReplacementFile uses
// to append.
DosError WriteAll(Disk& disk, int fd, const char* p, size_t n, int64_t offset) {
  // A failing disk takes half the bytes, then gives the error.
  const int injected = disk.fault(DiskOp::kWrite);
  // With n = 5 an injected fault lets 2 bytes through and then reports its error; a real error
  // during those 2 bytes is returned instead.
  if (injected) n /= 2;
  while (n > 0) {
    ssize_t w = offset >= 0 ? ::pwrite(fd, p, n, offset) : ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    p += w;
    n -= size_t(w);
    if (offset >= 0) offset += w;
  }
  return injected ? FromErrno(injected) : DosError::kNone;
}

DosError Flush(Disk& disk, int fd) {
  if (int e = disk.fault(DiskOp::kFlush)) return FromErrno(e);
  // EINVAL and EROFS mean that this descriptor cannot be synced at all, not that data was lost, so
  // they count as success.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return FromErrno(errno);
  return DosError::kNone;
}

DosError Remove(Disk& disk, const std::string& path) {
  if (int e = disk.fault(DiskOp::kDelete)) return FromErrno(e);
  // A file that is already gone counts as removed, so clearing a temporary that may not exist
  // needs no test first; DeleteFile reports that case instead.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FromErrno(errno);
  return DosError::kNone;
}

// Appends everything from the descriptor's position to the end of the file to *bytes. Returns 0 at
// the end, else the errno value, with the bytes read so far still in the string; the callers here
// clear them.
int ReadRest(int fd, std::string* bytes) {
  // Straight into the string's room while it has some, so a string
  // reserved for the file takes it in one read; a small buffer finds the
  // end, or the first bytes past the room.
  char small[4096];
  for (;;) {
    const size_t have = bytes->size(), room = bytes->capacity() - have;
    ssize_t r;
    // A string with a capacity of 10000 takes a 10000-byte file in one direct read; its room is
    // then 0, and the small buffer gets the empty read that marks the end.
    if (room >= sizeof small) {
      bytes->resize(bytes->capacity());
      r = ::read(fd, bytes->data() + have, room);
      // The resize may change errno, which the tests below still need. A failed read gives r = -1,
      // which the max turns into 0, so the string goes back to its earlier length.
      const int error = errno;
      bytes->resize(have + size_t(std::max<ssize_t>(r, 0)));
      errno = error;
    } else {
      r = ::read(fd, small, sizeof small);
      if (r > 0) bytes->append(small, size_t(r));
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) return 0;
  }
}

namespace {

// The slash is kept, so "/log" gives "/" and not an empty name; a bare name gives ".", a folder
// that can be opened.
std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Read-only for a DOS user; see ReplacementFile.
bool ReadOnly(const std::string& path, const struct stat& st) {
  // The owner's write bit is tested by itself because root passes the access check even on a file
  // of mode 0444. AT_EACCESS asks for the effective user, the one that open goes by.
  return (st.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

}  // namespace

// Differs from DirectoryOf for a bare name: the empty result can be put in front of another file
// name without changing it.
std::string FolderPrefix(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Tells the errors that speak against making a file in this folder from the others.
// ReplacementFile::open turns to the journal for these when the old file exists; a full disk, for
// one, stays a failure.
bool NoNewFile(DosError e) {
  return e == DosError::kPermissionDenied || e == DosError::kPathNotFound;
}

// Makes a rename or removal in the folder durable, since syncing a file does not sync the folder
// entry that names it. The open here is not counted by the disk, but the flush is.
DosError SyncDirectoryOf(Disk& disk, const std::string& path) {
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosError::kNone;  // nothing to flush through
  DosError e = Flush(disk, fd);
  ::close(fd);
  return e;
}

DosError DosErrorOfErrno(int error) {
  return FromErrno(error);
}

// Resolves symbolic links by hand so that a rename onto the result replaces the file and leaves
// the link in place. A link to a missing file gives the missing file's name. After 40 links, or at
// one that cannot be read, the path comes back unchanged.
std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // The spare byte shows a link that grew after lstat: for a size of 5 the buffer holds 6, and a
    // readlink that fills all 6 may have been cut short. Some file systems report size 0, hence
    // PATH_MAX.
    std::string target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size()) return path;
    target.resize(size_t(n));
    if (target.empty()) return path;
    const auto slash = at.rfind('/');
    // A relative target counts from the link's own folder: "a/l" pointing to "../b" gives
    // "a/../b".
    at = target[0] == '/' || slash == std::string::npos ? target : at.substr(0, slash + 1) + target;
  }
  return path;
}

const char* DosErrorText(DosError e) {
  switch (e) {
    case DosError::kNone:
      return "";
    case DosError::kDeviceIo:
      return "Device I/O error";
    case DosError::kFileNotFound:
      return "File not found";
    case DosError::kBadFileName:
      return "Bad file name";
    case DosError::kTooManyFiles:
      return "Too many files";
    case DosError::kDiskFull:
      return "Disk full";
    case DosError::kPermissionDenied:
      return "Permission denied";
    case DosError::kDiskNotReady:
      return "Disk not ready";
    case DosError::kDiskMedia:
      return "Disk-media error";
    case DosError::kPathFileAccess:
      return "Path/File access error";
    case DosError::kPathNotFound:
      return "Path not found";
  }
  return "Path/File access error";
}

RandomFile::~RandomFile() {
  if (fd_ >= 0) ::close(fd_);
}

DosError RandomFile::open(const std::string& path) {
  if (fd_ >= 0) close();
  if (int e = disk_.fault(DiskOp::kOpen)) return FromErrno(e);
  // O_NONBLOCK: a FIFO in the file's place gives no wait here, and is
  // refused below with everything else that is not a regular file.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) return FromErrno(errno);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    return DosError::kPathFileAccess;
  }
  return DosError::kNone;
}

// This moves the descriptor's position, which does not matter to reads and writes that name their
// offset.
DosError RandomFile::length(int64_t* bytes) {
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return FromErrno(errno);
  *bytes = end;
  return DosError::kNone;
}

// Fewer than n bytes in *got with kNone means that the file ended there. After an error *got is 0,
// even if part of buf was already filled.
DosError RandomFile::readAt(int64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  if (int e = disk_.fault(DiskOp::kRead)) return FromErrno(e);
  size_t done = 0;
  char* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, offset + int64_t(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (r == 0) break;
    done += size_t(r);
  }
  *got = done;
  return DosError::kNone;
}

DosError RandomFile::readAtInto(int64_t offset, std::span<const std::span<char>> parts,
                                size_t* got) {
  *got = 0;
  if (int e = disk_.fault(DiskOp::kRead)) return FromErrno(e);
  // Empty buffers are left out, so the loop ends as soon as the last real one is full, without
  // another read.
  std::vector<iovec> left;
  for (std::span<char> p : parts)
    if (!p.empty()) left.push_back({p.data(), p.size()});
  size_t done = 0, first = 0;
  while (first < left.size()) {
    // The system refuses more than IOV_MAX buffers in one call; the rest wait for the next round.
    const int n = int(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t r = ::preadv(fd_, left.data() + first, n, offset + int64_t(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return FromErrno(errno);
    }
    if (r == 0) break;
    done += size_t(r);
    // Step past what was filled; a buffer filled in part goes on where it stopped.
    for (size_t k = size_t(r); k > 0;) {
      iovec& v = left[first];
      // For buffers of 100 and 50 bytes and a read of 120, the first step takes 100 and moves to
      // the second buffer, the next takes 20 and leaves it 30 bytes to fill; the next preadv
      // starts 120 bytes further on.
      const size_t step = std::min(k, v.iov_len);
      v.iov_base = static_cast<char*>(v.iov_base) + step;
      v.iov_len -= step;
      k -= step;
      if (v.iov_len == 0) ++first;
    }
  }
  *got = done;
  return DosError::kNone;
}

// The offset must not be negative, as WriteAll would then write at the descriptor's position.
DosError RandomFile::writeAt(int64_t offset, const void* buf, size_t n) {
  return WriteAll(disk_, fd_, static_cast<const char*>(buf), n, offset);
}

DosError RandomFile::truncate(int64_t bytes) {
  if (::ftruncate(fd_, bytes) != 0) return FromErrno(errno);
  return DosError::kNone;
}

DosError RandomFile::flush() {
  return fd_ < 0 ? DosError::kNone : Flush(disk_, fd_);
}

DosError RandomFile::close() {
  if (fd_ < 0) return DosError::kNone;
  DosError e = DosError::kNone;
  if (::close(fd_) != 0 && errno != EINTR) e = FromErrno(errno);
  // Cleared even after an error: the descriptor is not to be closed twice, since its number may by
  // then belong to another file.
  fd_ = -1;
  return e;
}

ReplacementFile::ReplacementFile(Disk& disk) : disk_(disk) {}

// Without a successful commit this discards the rewrite; after one, fd_ is already -1 and no
// temporary is touched.
ReplacementFile::~ReplacementFile() {
  fail(DosError::kNone);
}

// Gives up the rewrite and hands e back, so a caller can return fail(e). The result of Remove is
// dropped in favour of that first error. The temporary is removed only while fd_ is open, that is,
// while it is this object's own.
DosError ReplacementFile::fail(DosError e) {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
    if (mode_ == Mode::kRename) Remove(disk_, temp_);
  }
  journal_.reset();  // see InPlaceRewrite::abandon
  return e;
}

// Checks everything that can refuse the rewrite before it makes the temporary. The temporary lies
// in the target's own folder, because a rename works only within one file system.
DosError ReplacementFile::open(const std::string& path) {
  fail(DosError::kNone);
  path_ = FollowLinks(path);
  temp_ = path_ + ".new";
  mode_ = Mode::kRename;
  struct stat old, dir;
  const bool exists = ::stat(path_.c_str(), &old) == 0;
  // Only ENOENT proves that there is no old file; after any other error its owner, mode and links
  // would be unknown.
  if (!exists && errno != ENOENT) return FromErrno(errno);
  if (exists && !S_ISREG(old.st_mode)) return DosError::kPathFileAccess;
  if (exists && ReadOnly(path_, old)) return DosError::kPermissionDenied;
  const std::string dirPath = DirectoryOf(path_);
  if (::stat(dirPath.c_str(), &dir) != 0) return FromErrno(errno);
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
    const DosError d = FromErrno(e);
    return exists && NoNewFile(d) ? openJournal(old.st_dev, old.st_ino) : d;
  }
  // O_EXCL makes the open fail if something has taken the name since the removal above, instead of
  // writing into another's file or through a link.
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    const DosError d = FromErrno(errno);
    return exists && NoNewFile(d) ? openJournal(old.st_dev, old.st_ino) : d;
  }
  if (!exists) return DosError::kNone;
  // The new file gets the old one's owner and group (root rewriting a
  // user's log), or the rewrite goes in place; the bits come after, as a
  // change of owner clears the set-id ones.
  struct stat made;
  if (::fstat(fd_, &made) != 0) return fail(FromErrno(errno));
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
    fail(DosError::kNone);
    mode_ = Mode::kRename;
    return openJournal(old.st_dev, old.st_ino);
  }
  // The mask drops the file type and keeps the permission, set-id and sticky bits; the mode given
  // to open was cut by the umask.
  if (::fchmod(fd_, old.st_mode & 07777) != 0) return fail(FromErrno(errno));
  // The ACL and the user's attributes go over too (the ACL after the bits,
  // whose group bits are its mask), or the rewrite goes in place.
  if (!CopyUserAttributes(path_, fd_)) {
    fail(DosError::kNone);
    mode_ = Mode::kRename;
    return openJournal(old.st_dev, old.st_ino);
  }
  return DosError::kNone;
}

// Device and inode are those of the file that open examined, passed on to identify it. After a
// failure journal_ is empty, and write and commit then return kPathFileAccess.
DosError ReplacementFile::openJournal(uint64_t device, uint64_t inode) {
  mode_ = Mode::kJournal;
  journal_ = std::make_unique<InPlaceRewrite>(disk_);
  const DosError e = journal_->open(path_, device, inode);
  if (e != DosError::kNone) journal_.reset();
  return e;
}

// O_TRUNC empties the file here, so the old contents are gone before the first write, and fail has
// nothing to restore. Links need no FollowLinks, as there is no rename and the open follows them.
DosError ReplacementFile::openInPlace(const std::string& path) {
  fail(DosError::kNone);
  path_ = path;
  temp_.clear();
  mode_ = Mode::kInPlace;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return DosError::kPathFileAccess;
  if (ReadOnly(path, st)) return DosError::kPermissionDenied;
  if (int e = disk_.fault(DiskOp::kOpen)) return FromErrno(e);
  fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return FromErrno(errno);
  return DosError::kNone;
}

DosError ReplacementFile::write(std::string_view bytes) {
  if (mode_ == Mode::kJournal) return journal_ ? journal_->write(bytes) : DosError::kPathFileAccess;
  if (fd_ < 0) return DosError::kPathFileAccess;
  DosError e = WriteAll(disk_, fd_, bytes.data(), bytes.size(), -1);
  // After fail the descriptor is closed, so later writes and a commit return kPathFileAccess and a
  // partly written temporary cannot take the file's name.
  return e == DosError::kNone ? e : fail(e);
}

DosError ReplacementFile::commit(RunLock* lock) {
  if (mode_ == Mode::kJournal) return journal_ ? journal_->commit() : DosError::kPathFileAccess;
  if (fd_ < 0) return DosError::kPathFileAccess;
  // The data must be on the disk before the rename; otherwise a crash could leave the name on a
  // file whose contents were not yet written.
  if (DosError e = Flush(disk_, fd_); e != DosError::kNone) return fail(e);
  if (mode_ == Mode::kRename) {
    // Locked before it takes the name, so a run that opens the name at any
    // moment finds a locked file.
    if (lock && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) return fail(FromErrno(errno));
    const int renameErrno = disk_.fault(DiskOp::kRename);
    if (renameErrno || ::rename(temp_.c_str(), path_.c_str()) != 0) {
      DosError e = FromErrno(renameErrno ? renameErrno : errno);
      return fail(e);
    }
  }
  int closed = 0, closeErrno = 0;
  // A flock lock ends when its last descriptor is closed, so the descriptor is handed over instead
  // of closed.
  if (lock && mode_ == Mode::kRename) {
    lock->adopt(fd_);  // open for the rest of the run, as the lock's descriptor
  } else {
    closed = ::close(fd_);
    closeErrno = errno;
  }
  fd_ = -1;
  if (closed != 0 && closeErrno != EINTR) return FromErrno(closeErrno);
  // An error from here comes after the rename: the new contents already stand under the name, but
  // the change of the folder is not known to be on the disk.
  return mode_ == Mode::kRename ? SyncDirectoryOf(disk_, path_) : DosError::kNone;
}

DosError RemoveLeftover(Disk& disk, const std::string& path, bool* removed) {
  // Built just as ReplacementFile::open builds it, links followed first, so both mean the same
  // temporary.
  const std::string temp = FollowLinks(path) + ".new";
  struct stat st;
  *removed = ::lstat(temp.c_str(), &st) == 0;
  if (!*removed) return DosError::kNone;
  if (DosError e = Remove(disk, temp); e != DosError::kNone) return e;
  return SyncDirectoryOf(disk, temp);
}

// Unlike Remove, reports a missing file as kFileNotFound. On a symbolic link it deletes the link,
// not the file behind it.
DosError DeleteFile(Disk& disk, const std::string& path) {
  if (int e = disk.fault(DiskOp::kDelete)) return FromErrno(e);
  if (::unlink(path.c_str()) != 0)
    return errno == ENOENT ? DosError::kFileNotFound : FromErrno(errno);
  return DosError::kNone;
}

// Refuses folders only; anything else that opens is read to its end. Each step runs only if those
// before it succeeded, so the descriptor is closed in one place. The disk counts one read, however
// many ReadRest needs.
DosError ReadWholeFile(Disk& disk, const std::string& path, std::string* bytes) {
  bytes->clear();
  if (int e = disk.fault(DiskOp::kOpen)) return FromErrno(e);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? DosError::kFileNotFound : FromErrno(errno);
  struct stat st;
  DosError e = DosError::kNone;
  if (::fstat(fd, &st) != 0) {
    e = FromErrno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    e = DosError::kPathFileAccess;
  } else if (int injected = disk.fault(DiskOp::kRead)) {
    e = FromErrno(injected);
  } else if (int failed = ReadRest(fd, bytes)) {
    e = FromErrno(failed);
  }
  ::close(fd);
  if (e != DosError::kNone) bytes->clear();
  return e;
}

const char* NotARegularFile(unsigned mode) {
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

// On kNone the caller owns *fd and must close it; otherwise it is -1. *notAFile gets a text only
// when the path names something other than a regular file, which tells that case from other
// kPathFileAccess errors.
DosError OpenRegularFile(Disk& disk, const std::string& path, int* fd, std::string* notAFile) {
  *fd = -1;
  notAFile->clear();
  struct stat named;
  // Looked at by name first, because merely opening a device can have effects; the fstat after the
  // open then checks what was really opened.
  if (::stat(path.c_str(), &named) != 0)
    return errno == ENOENT ? DosError::kFileNotFound : FromErrno(errno);
  if (!S_ISREG(named.st_mode)) {
    *notAFile = NotARegularFile(named.st_mode);
    return DosError::kPathFileAccess;
  }
  if (int e = disk.fault(DiskOp::kOpen)) return FromErrno(e);
  // O_NONBLOCK: should a FIFO take the file's place after the look, the
  // open still does not wait for a writer.
  const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return errno == ENOENT ? DosError::kFileNotFound : FromErrno(errno);
  struct stat st;
  DosError e = DosError::kNone;
  if (::fstat(opened, &st) != 0) {
    e = FromErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *notAFile = NotARegularFile(st.st_mode);
    e = DosError::kPathFileAccess;
  }
  if (e != DosError::kNone) {
    ::close(opened);
    return e;
  }
  *fd = opened;
  return DosError::kNone;
}

DosError ReadRegularFile(Disk& disk, const std::string& path, std::string* bytes,
                         std::string* notAFile) {
  bytes->clear();
  int fd = -1;
  DosError e = OpenRegularFile(disk, path, &fd, notAFile);
  if (e != DosError::kNone) return e;
  struct stat st;
  if (int injected = disk.fault(DiskOp::kRead)) {
    e = FromErrno(injected);
  } else {
    // The size is only a hint that lets ReadRest fill the string in one read; if it is unknown or
    // the file has since grown, the reading still goes on to the end.
    if (::fstat(fd, &st) == 0) bytes->reserve(size_t(st.st_size));
    if (int failed = ReadRest(fd, bytes)) e = FromErrno(failed);
  }
  ::close(fd);
  if (e != DosError::kNone) bytes->clear();
  return e;
}

}  // namespace platform
