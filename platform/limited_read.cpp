#include "platform/limited_read.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_calls.h"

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

}  // namespace

DosError ReadFileAtMost(Disk& disk, const std::string& path, size_t limit, std::string* bytes,
                        bool* over, int64_t* size) {
  bytes->clear();
  *over = false;
  *size = -1;
  FileToRead f;
  if (DosError e = OpenToRead(disk, path, &f); e != DosError::kNone) return e;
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
  ::close(f.fd);
  if (e != DosError::kNone || *over) bytes->clear();
  if (*over) bytes->shrink_to_fit();
  return e;
}

}  // namespace platform
