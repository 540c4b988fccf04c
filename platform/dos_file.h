// File services as DOS offers them to the program: a random-access file
// opened (and created when missing) for reading and writing, sequential
// output, deletion, and an atomic replace for full rewrites. Failures come
// back as the runtime's error numbers; this is the only code that sees errno.
// Tests can make the disk fail (platform/disk_faults.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class DosError {
  kNone = 0,
  kDeviceIo = 57,
  kFileNotFound = 53,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDiskFull = 61,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMedia = 72,
  kPathFileAccess = 75,
  kPathNotFound = 76,
};

// The words of the runtime's error table for an error number.
const char* DosErrorText(DosError e);

class RandomFile {
 public:
  RandomFile() = default;
  RandomFile(const RandomFile&) = delete;
  RandomFile& operator=(const RandomFile&) = delete;
  ~RandomFile();

  // Opens for reading and writing, creating an empty file when missing.
  DosError open(const std::string& path);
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
  int fd_ = -1;
};

// Writes a whole file so that the old one stays intact until the new one is
// complete on disk: a temporary beside it (the name with ".new" added),
// flushed, renamed over it, and the directory flushed. A read-only target,
// or a read-only directory, is refused with kPermissionDenied before
// anything is written; the new file keeps the old one's permission bits.
// On every failure the temporary is removed and the old file is untouched;
// a temporary left behind by an earlier run is removed first, and one that
// cannot be removed is a failure of its own.
//
// Read-only means what it means to a DOS user: the owner's write
// permission bit is off (the bit DOS file systems map the read-only
// attribute to), or this process may not write. The bit is looked at on its
// own because root may write whatever the bits say.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // an unfinished replacement is thrown away

  DosError open(const std::string& path);
  // Rewrites an existing, writable file where it is instead: emptied at
  // once, then written and flushed. Not safe against a failure half-way;
  // only for data that can be made again, where the directory takes no
  // new file.
  DosError openInPlace(const std::string& path);
  DosError write(std::string_view bytes);
  // Flushes and, for a replacement, renames over the target and flushes
  // the directory.
  DosError commit();

 private:
  DosError fail(DosError e);  // throws the unfinished file away
  std::string path_, temp_;
  int fd_ = -1;
  bool inPlace_ = false;
};

DosError DeleteFile(const std::string& path);

// Reads a whole file into bytes; kFileNotFound when there is none.
DosError ReadWholeFile(const std::string& path, std::string* bytes);

}  // namespace platform
