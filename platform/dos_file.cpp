#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/disk_faults.h"

namespace platform {

namespace {

// The disk's fault rules and its counts of calls, one per process.
struct Disk {
  DiskFaultRule rules[8];
  size_t ruleCount = 0;
  long long calls[kDiskOps] = {};  // never wraps, however long the run
};

Disk& TheDisk() {
  static Disk disk;
  return disk;
}

int ErrnoOf(DiskFault f) {
  switch (f) {
    case DiskFault::kNoSpace:
      return ENOSPC;
    case DiskFault::kDeviceIo:
      return EIO;
    case DiskFault::kAccess:
      return EACCES;
    case DiskFault::kTooBig:
      return EFBIG;
    case DiskFault::kTooManyFiles:
      return EMFILE;
  }
  return EIO;
}

// Counts a call of op: the error number a rule fails it with, or 0.
int Injected(DiskOp op) {
  Disk& d = TheDisk();
  const long long n = ++d.calls[int(op)];
  for (size_t i = 0; i < d.ruleCount; ++i)
    if (d.rules[i].op == op && d.rules[i].nth == n) return ErrnoOf(d.rules[i].fault);
  return 0;
}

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

DosError WriteAll(int fd, const char* p, size_t n, int64_t offset) {
  // A failing disk takes half the bytes, then gives the error.
  const int injected = Injected(DiskOp::kWrite);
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

// fsync; a file system that cannot flush (EINVAL, EROFS) has nothing to do.
DosError Flush(int fd) {
  if (int e = Injected(DiskOp::kFlush)) return FromErrno(e);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return FromErrno(errno);
  return DosError::kNone;
}

// unlink; a missing file is no failure.
DosError Remove(const std::string& path) {
  if (int e = Injected(DiskOp::kDelete)) return FromErrno(e);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return FromErrno(errno);
  return DosError::kNone;
}

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// Read-only for a DOS user; see ReplacementFile.
bool ReadOnly(const std::string& path, const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0 || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0;
}

DosError SyncDirectoryOf(const std::string& path) {
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosError::kNone;  // nothing to flush through
  DosError e = Flush(fd);
  ::close(fd);
  return e;
}

}  // namespace

void ArmDiskFaults(const std::vector<DiskFaultRule>& rules) {
  Disk& d = TheDisk();
  d = Disk{};
  for (const DiskFaultRule& r : rules)
    if (d.ruleCount < std::size(d.rules)) d.rules[d.ruleCount++] = r;
}

long long DiskCalls(DiskOp op) {
  return TheDisk().calls[int(op)];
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
  if (int e = Injected(DiskOp::kOpen)) return FromErrno(e);
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return FromErrno(errno);
  return DosError::kNone;
}

DosError RandomFile::length(int64_t* bytes) {
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return FromErrno(errno);
  *bytes = end;
  return DosError::kNone;
}

DosError RandomFile::readAt(int64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  if (int e = Injected(DiskOp::kRead)) return FromErrno(e);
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
  if (int e = Injected(DiskOp::kRead)) return FromErrno(e);
  std::vector<iovec> left;
  for (std::span<char> p : parts)
    if (!p.empty()) left.push_back({p.data(), p.size()});
  size_t done = 0, first = 0;
  while (first < left.size()) {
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

DosError RandomFile::writeAt(int64_t offset, const void* buf, size_t n) {
  return WriteAll(fd_, static_cast<const char*>(buf), n, offset);
}

DosError RandomFile::truncate(int64_t bytes) {
  if (::ftruncate(fd_, bytes) != 0) return FromErrno(errno);
  return DosError::kNone;
}

DosError RandomFile::flush() {
  return fd_ < 0 ? DosError::kNone : Flush(fd_);
}

DosError RandomFile::close() {
  if (fd_ < 0) return DosError::kNone;
  DosError e = DosError::kNone;
  if (::close(fd_) != 0 && errno != EINTR) e = FromErrno(errno);
  fd_ = -1;
  return e;
}

ReplacementFile::~ReplacementFile() {
  fail(DosError::kNone);
}

DosError ReplacementFile::fail(DosError e) {
  if (fd_ >= 0) {
    ::close(fd_);
    if (!inPlace_) Remove(temp_);
    fd_ = -1;
  }
  return e;
}

DosError ReplacementFile::open(const std::string& path) {
  fail(DosError::kNone);
  path_ = path;
  temp_ = path + ".new";
  inPlace_ = false;
  struct stat old, dir;
  const bool exists = ::stat(path.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return FromErrno(errno);
  if (exists && S_ISDIR(old.st_mode)) return DosError::kPathFileAccess;
  if (exists && ReadOnly(path, old)) return DosError::kPermissionDenied;
  const std::string dirPath = DirectoryOf(path);
  if (::stat(dirPath.c_str(), &dir) != 0) return FromErrno(errno);
  if (ReadOnly(dirPath, dir)) return DosError::kPermissionDenied;
  // A temporary left behind by a run that ended half-way is removed
  // whatever its permissions; one that cannot be removed (a folder by that
  // name, a failing disk) is the failure.
  if (DosError e = Remove(temp_); e != DosError::kNone) return e;
  if (int e = Injected(DiskOp::kOpen)) return FromErrno(e);
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) return FromErrno(errno);
  if (exists && ::fchmod(fd_, old.st_mode & 0777) != 0) return fail(FromErrno(errno));
  return DosError::kNone;
}

DosError ReplacementFile::openInPlace(const std::string& path) {
  fail(DosError::kNone);
  path_ = path;
  temp_.clear();
  inPlace_ = true;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FromErrno(errno);
  if (!S_ISREG(st.st_mode)) return DosError::kPathFileAccess;
  if (ReadOnly(path, st)) return DosError::kPermissionDenied;
  if (int e = Injected(DiskOp::kOpen)) return FromErrno(e);
  fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd_ < 0) return FromErrno(errno);
  return DosError::kNone;
}

DosError ReplacementFile::write(std::string_view bytes) {
  if (fd_ < 0) return DosError::kPathFileAccess;
  DosError e = WriteAll(fd_, bytes.data(), bytes.size(), -1);
  return e == DosError::kNone ? e : fail(e);
}

DosError ReplacementFile::commit() {
  if (fd_ < 0) return DosError::kPathFileAccess;
  if (DosError e = Flush(fd_); e != DosError::kNone) return fail(e);
  const int closed = ::close(fd_);
  const int closeErrno = errno;
  fd_ = -1;
  if (closed != 0 && closeErrno != EINTR) {
    if (!inPlace_) Remove(temp_);
    return FromErrno(closeErrno);
  }
  if (inPlace_) return DosError::kNone;
  const int renameErrno = Injected(DiskOp::kRename);
  if (renameErrno || ::rename(temp_.c_str(), path_.c_str()) != 0) {
    DosError e = FromErrno(renameErrno ? renameErrno : errno);
    Remove(temp_);
    return e;
  }
  return SyncDirectoryOf(path_);
}

DosError DeleteFile(const std::string& path) {
  if (int e = Injected(DiskOp::kDelete)) return FromErrno(e);
  if (::unlink(path.c_str()) != 0)
    return errno == ENOENT ? DosError::kFileNotFound : FromErrno(errno);
  return DosError::kNone;
}

DosError ReadWholeFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  if (int e = Injected(DiskOp::kOpen)) return FromErrno(e);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? DosError::kFileNotFound : FromErrno(errno);
  struct stat st;
  DosError e = DosError::kNone;
  if (::fstat(fd, &st) != 0) {
    e = FromErrno(errno);
  } else if (S_ISDIR(st.st_mode)) {
    e = DosError::kPathFileAccess;
  } else if (int injected = Injected(DiskOp::kRead)) {
    e = FromErrno(injected);
  } else {
    char buf[65536];
    for (;;) {
      const ssize_t r = ::read(fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        e = FromErrno(errno);
        break;
      }
      if (r == 0) break;
      bytes->append(buf, size_t(r));
    }
  }
  ::close(fd);
  if (e != DosError::kNone) bytes->clear();
  return e;
}

}  // namespace platform
