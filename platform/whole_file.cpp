/*
 * Reads files whole, or opens them for the caller to read, turning errno values into DosError
 * results. ReadRegularFile opens through OpenRegularFile, which checks the file's type by name and
 * again on the open descriptor. The Disk can inject a failure before an open or a read, and it
 * then takes the same way out as a real one.
 */
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_calls.h"

namespace platform {

DosError ReadWholeFile(Disk& disk, const std::string& path, std::string* bytes) {
  bytes->clear();
  FileToRead f;
  if (DosError e = OpenToRead(disk, path, &f); e != DosError::kNone) return e;
  DosError e = DosError::kNone;
  if (int injected = disk.fault(DiskOp::kRead)) {
    e = DosErrorOfErrno(injected);
  } else if (int failed = ReadRest(f.fd, bytes)) {
    e = DosErrorOfErrno(failed);
  }
  ::close(f.fd);
  // Whatever was read before the failure is dropped, so a caller cannot take part of a file for
  // the whole.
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

DosError OpenRegularFile(Disk& disk, const std::string& path, int* fd, std::string* notAFile) {
  *fd = -1;
  notAFile->clear();
  struct stat named;
  if (::stat(path.c_str(), &named) != 0)
    return errno == ENOENT ? DosError::kFileNotFound : DosErrorOfErrno(errno);
  // Refused before the open, since opening a device or a FIFO can itself have effects.
  if (!S_ISREG(named.st_mode)) {
    *notAFile = NotARegularFile(named.st_mode);
    return DosError::kPathFileAccess;
  }
  if (int e = disk.fault(DiskOp::kOpen)) return DosErrorOfErrno(e);
  // O_NONBLOCK: should a FIFO take the file's place after the look, the
  // open still does not wait for a writer.
  const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return errno == ENOENT ? DosError::kFileNotFound : DosErrorOfErrno(errno);
  // The name may lead elsewhere since the first look; fstat judges the file actually opened, which
  // is the one that will be read.
  struct stat st;
  DosError e = DosError::kNone;
  if (::fstat(opened, &st) != 0) {
    e = DosErrorOfErrno(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *notAFile = NotARegularFile(st.st_mode);
    e = DosError::kPathFileAccess;
  }
  // The error is already in e, so close may change errno without altering what is reported.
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
    e = DosErrorOfErrno(injected);
  } else {
    // The size only sets aside memory; a failed fstat costs just the reservation, and ReadRest
    // still decides the outcome.
    if (::fstat(fd, &st) == 0) bytes->reserve(size_t(st.st_size));
    if (int failed = ReadRest(fd, bytes)) e = DosErrorOfErrno(failed);
  }
  ::close(fd);
  if (e != DosError::kNone) bytes->clear();
  return e;
}

}  // namespace platform
