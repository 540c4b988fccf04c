/*
 * Keeps one descriptor for a regular file and turns system call failures into DosError values.
 * Open comes first; reads then name their own offset, so they do not depend on the descriptor's
 * position. Both reads loop until the request is filled or the file ends, and ask the disk for an
 * injected fault once, before the first system call.
 */
#include "platform/random_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/file_calls.h"

namespace platform {

RandomFile::~RandomFile() {
  // An error from this close is lost; a caller that needs it calls close() itself.
  if (fd_ >= 0) ::close(fd_);
}

DosError RandomFile::open(const std::string& path) {
  if (fd_ >= 0) close();
  if (int e = disk_.fault(DiskOp::kOpen)) return DosErrorOfErrno(e);
  // O_NONBLOCK: a FIFO in the file's place gives no wait here, and is
  // refused below with everything else that is not a regular file.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd_ < 0) return DosErrorOfErrno(errno);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    close();
    return DosError::kPathFileAccess;
  }
  return DosError::kNone;
}

DosError RandomFile::length(int64_t* bytes) {
  // This moves the descriptor's position, which pread and preadv neither use nor change.
  off_t end = ::lseek(fd_, 0, SEEK_END);
  if (end < 0) return DosErrorOfErrno(errno);
  *bytes = end;
  return DosError::kNone;
}

DosError RandomFile::readAt(int64_t offset, void* buf, size_t n, size_t* got) {
  *got = 0;
  if (int e = disk_.fault(DiskOp::kRead)) return DosErrorOfErrno(e);
  size_t done = 0;
  char* p = static_cast<char*>(buf);
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, offset + int64_t(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      // *got stays 0 here, even when earlier rounds filled part of the buffer.
      return DosErrorOfErrno(errno);
    }
    // End of file: a short count is success, so callers compare *got with n.
    if (r == 0) break;
    done += size_t(r);
  }
  *got = done;
  return DosError::kNone;
}

DosError RandomFile::readAtInto(int64_t offset, std::span<const std::span<char>> parts,
                                size_t* got) {
  *got = 0;
  if (int e = disk_.fault(DiskOp::kRead)) return DosErrorOfErrno(e);
  std::vector<iovec> left;
  // Empty buffers are dropped, since a preadv of nothing else would return 0 and pass for the end
  // of the file.
  for (std::span<char> p : parts)
    if (!p.empty()) left.push_back({p.data(), p.size()});
  size_t done = 0, first = 0;
  while (first < left.size()) {
    const int n = int(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t r = ::preadv(fd_, left.data() + first, n, offset + int64_t(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return DosErrorOfErrno(errno);
    }
    if (r == 0) break;
    done += size_t(r);
    // Step past what was filled; a buffer filled in part goes on where it stopped.
    for (size_t k = size_t(r); k > 0;) {
      // With buffers of 4 and 6 bytes and r = 7, the first is used up and the second goes on at
      // its byte 3 with 3 left.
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
  return WriteAll(disk_, fd_, static_cast<const char*>(buf), n, offset);
}

DosError RandomFile::truncate(int64_t bytes) {
  if (::ftruncate(fd_, bytes) != 0) return DosErrorOfErrno(errno);
  return DosError::kNone;
}

DosError RandomFile::flush() {
  return fd_ < 0 ? DosError::kNone : Flush(disk_, fd_);
}

DosError RandomFile::close() {
  if (fd_ < 0) return DosError::kNone;
  DosError e = DosError::kNone;
  // On Linux an interrupted close has already released the descriptor, so EINTR counts as closed
  // and is not retried.
  if (::close(fd_) != 0 && errno != EINTR) e = DosErrorOfErrno(errno);
  fd_ = -1;
  return e;
}

}  // namespace platform
