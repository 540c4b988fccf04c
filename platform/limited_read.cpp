#include "platform/limited_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_calls.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

// Reads onto the end of bytes until the end of the file or until it holds
// `most` bytes: 0, else the errno of the read that failed.
int ReadUpTo(int fd, size_t most, std::string* bytes) {
  char buf[65536];
  while (bytes->size() < most) {
    const ssize_t r = ::read(fd, buf, std::min(sizeof buf, most - bytes->size()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return errno;
    if (r == 0) return 0;
    bytes->append(buf, size_t(r));
  }
  return 0;
}

bool IsReadable(unsigned mode) {
  return S_ISREG(mode) || S_ISFIFO(mode);
}

// Opens a regular file or a FIFO by name, the FIFO's open waiting for a
// writer; anything else is refused, when the look before the open tells,
// without being opened. The caller closes f->fd.
DosError OpenToReadWhole(Disk& disk, const std::string& path, FileToRead* f,
                         std::string* notAFile) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return errno == ENOENT ? DosError::kFileNotFound : DosErrorOfErrno(errno);
  if (!IsReadable(st.st_mode)) {
    *notAFile = NotARegularFile(st.st_mode);
    return DosError::kPathFileAccess;
  }
  if (int e = disk.fault(DiskOp::kOpen)) return DosErrorOfErrno(e);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT ? DosError::kFileNotFound : DosErrorOfErrno(errno);
  // What the name leads to may have changed since the look.
  DosError e = DosError::kNone;
  if (::fstat(fd, &st) != 0) {
    e = DosErrorOfErrno(errno);
  } else if (!IsReadable(st.st_mode)) {
    *notAFile = NotARegularFile(st.st_mode);
    e = DosError::kPathFileAccess;
  }
  if (e != DosError::kNone) {
    ::close(fd);
    return e;
  }
  *f = {fd, unsigned(st.st_mode), int64_t(st.st_size)};
  return DosError::kNone;
}

// Standard input as it is; a folder there is refused.
DosError StandardInput(FileToRead* f, std::string* notAFile) {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) return DosErrorOfErrno(errno);
  if (S_ISDIR(st.st_mode)) {
    *notAFile = NotARegularFile(st.st_mode);
    return DosError::kPathFileAccess;
  }
  *f = {STDIN_FILENO, unsigned(st.st_mode), int64_t(st.st_size)};
  return DosError::kNone;
}

}  // namespace

DosError ReadFileAtMost(Disk& disk, const std::string& path, size_t limit, std::string* bytes,
                        bool* over, int64_t* size, std::string* notAFile) {
  bytes->clear();
  notAFile->clear();
  *over = false;
  *size = -1;
  const bool standardInput = path == kStandardInputName;
  FileToRead f;
  if (DosError e =
          standardInput ? StandardInput(&f, notAFile) : OpenToReadWhole(disk, path, &f, notAFile);
      e != DosError::kNone)
    return e;
  const bool regular = S_ISREG(f.mode);
  DosError e = DosError::kNone;
  if (regular && uint64_t(f.size) > limit) {
    *over = true;
    *size = f.size;
  } else if (int injected = disk.fault(DiskOp::kRead)) {
    e = DosErrorOfErrno(injected);
  } else {
    if (regular) bytes->reserve(size_t(f.size));
    // One byte past the cap tells a file that goes on from one that ends there.
    if (int failed = ReadUpTo(f.fd, limit + 1, bytes)) e = DosErrorOfErrno(failed);
    if (e == DosError::kNone && bytes->size() > limit) {
      *over = true;
      // A regular file that grew while it was read has a length again.
      struct stat st;
      if (regular && ::fstat(f.fd, &st) == 0) *size = int64_t(st.st_size);
    }
  }
  if (!standardInput) ::close(f.fd);
  if (e != DosError::kNone || *over) bytes->clear();
  if (*over) bytes->shrink_to_fit();
  return e;
}

}  // namespace platform
