// File services as DOS offers them to the program: a random-access file
// opened (and created when missing) for reading and writing, sequential
// output, deletion, and an atomic replace for full rewrites. Failures come
// back as the runtime's error numbers; this is the only code that sees errno.
#pragma once

#include <cstddef>
#include <cstdint>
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
  // Puts what was written on the disk, then closes.
  DosError close();

 private:
  int fd_ = -1;
};

// Writes a whole file so that the old one stays intact until the new one is
// complete on disk: a temporary beside it, flushed, then renamed over it.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // an unfinished replacement is thrown away

  DosError open(const std::string& path);
  DosError write(std::string_view bytes);
  // Flushes, renames over the target and flushes the directory.
  DosError commit();

 private:
  std::string path_, temp_;
  int fd_ = -1;
};

DosError DeleteFile(const std::string& path);

}  // namespace platform
