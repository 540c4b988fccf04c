// A random-access file opened (and created when missing) for reading and
// writing, as the log is kept: reads and writes at an offset, a cut back
// to a length, a flush. Failures come back as a DosError
// (platform/file_error.h); every call works on the Disk the file is made
// on (platform/disk.h), the program's own or a test's that fails on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

// A file of the disk it is made on, which must outlive it.
class RandomFile {
 public:
  explicit RandomFile(Disk& disk) : disk_(disk) {}
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  ~RandomFile();

  // Opens for reading and writing, creating an empty file when missing; a
  // name that leads to no regular file gives kPathFileAccess. An open file
  // is closed first.
  DosError open(const std::string& path);
  // The file's length in bytes into *bytes.
  DosError length(int64_t* bytes);
  // Reads up to n bytes at an offset; *got tells how many there were.
  DosError readAt(int64_t offset, void* buf, size_t n, size_t* got);
  DosError writeAt(int64_t offset, const void* buf, size_t n);
  // Reads the bytes at an offset into several buffers in turn, with as few
  // system calls as the system allows; *got tells how many bytes there were
  // in all.
  DosError readAtInto(int64_t offset, std::span<const std::span<char>> parts, size_t* got);
  // Cuts the file back to a length, as after a write that failed part-way.
  DosError truncate(int64_t bytes);
  // Puts what was written on the disk.
  DosError flush();
  // Closes; what was written is on the disk only after a flush.
  DosError close();

 private:
  Disk& disk_;
  int fd_ = -1;
};

}  // namespace platform
