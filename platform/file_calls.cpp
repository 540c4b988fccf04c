/*
 * Does the file work on POSIX calls and turns their failures into a DosError, except in ReadRest,
 * which gives the errno itself. WriteAll, Flush, Remove and OpenToRead first ask the Disk for an
 * injected fault, so a test can make them fail. A descriptor from OpenToRead belongs to the
 * caller, who can pass it to ReadRest. FolderPrefix serves both the folder flush and the link
 * walk.
 */
#include "platform/file_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace platform {

DosError WriteAll(Disk& disk, int fd, const char* p, size_t n, int64_t offset) {
  // A failing disk takes half the bytes, then gives the error.
  const int injected = disk.fault(DiskOp::kWrite);
  if (injected) n /= 2;
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped. A negative
  // offset writes at the descriptor's own position.
  while (n > 0) {
    ssize_t w = offset >= 0 ? ::pwrite(fd, p, n, offset) : ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return DosErrorOfErrno(errno);
    }
    p += w;
    n -= size_t(w);
    if (offset >= 0) offset += w;
  }
  return injected ? DosErrorOfErrno(injected) : DosError::kNone;
}

DosError Flush(Disk& disk, int fd) {
  if (int e = disk.fault(DiskOp::kFlush)) return DosErrorOfErrno(e);
  // EINVAL and EROFS count as success: the descriptor cannot be synced, or its file system is
  // read-only.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return DosErrorOfErrno(errno);
  return DosError::kNone;
}

DosError Remove(Disk& disk, const std::string& path) {
  if (int e = disk.fault(DiskOp::kDelete)) return DosErrorOfErrno(e);
  // A name already missing counts as removed.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return DosErrorOfErrno(errno);
  return DosError::kNone;
}

DosError OpenToRead(Disk& disk, const std::string& path, FileToRead* f) {
  *f = FileToRead();
  if (int e = disk.fault(DiskOp::kOpen)) return DosErrorOfErrno(e);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? DosError::kFileNotFound : DosErrorOfErrno(errno);
  struct stat st;
  DosError e = DosError::kNone;
  if (::fstat(fd, &st) != 0) {
    e = DosErrorOfErrno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    e = DosError::kPathFileAccess;
  }
  if (e != DosError::kNone) {
    ::close(fd);
    return e;
  }
  *f = {fd, unsigned(st.st_mode), int64_t(st.st_size)};
  return DosError::kNone;
}

int ReadRest(int fd, std::string* bytes) {
  // Straight into the string's room while it has some, so a string
  // reserved for the file takes it in one read; a small buffer finds the
  // end, or the first bytes past the room.
  char small[4096];
  for (;;) {
    const size_t have = bytes->size(), room = bytes->capacity() - have;
    ssize_t r;
    if (room >= sizeof small) {
      bytes->resize(bytes->capacity());
      r = ::read(fd, bytes->data() + have, room);
      // The resize may change errno, which the checks below still need.
      const int error = errno;
      // Cuts off the part the read did not fill; a failed read counts as zero bytes, so a retry
      // starts again at have.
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

// Keeps the slash, so "/f" gives "/" and "a/f" gives "a/", while a bare "f" gives "".
std::string FolderPrefix(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string FolderOf(const std::string& path) {
  std::string folder = FolderPrefix(path);
  return folder.empty() ? "." : folder;
}

DosError SyncDirectoryOf(Disk& disk, const std::string& path) {
  int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosError::kNone;  // nothing to flush through
  DosError e = Flush(disk, fd);
  ::close(fd);
  return e;
}

std::string FollowLinks(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    // One byte more than the reported size: for a 10-byte target the buffer has 11, and a result
    // of 11 means it may be cut short. A link that reports size 0 gets PATH_MAX instead.
    std::string target(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size()) return path;
    target.resize(size_t(n));
    if (target.empty()) return path;
    // From "a/link", the target "b/f" leads to "a/b/f".
    at = target[0] == '/' ? target : FolderPrefix(at) + target;
  }
  return path;
}

bool NoNewFile(DosError e) {
  return e == DosError::kPermissionDenied || e == DosError::kPathNotFound;
}

}  // namespace platform
