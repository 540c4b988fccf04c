// Reading a file whose length the program does not control (a schedule
// to import) with a cap on what is read, so that a huge or endless one
// (/dev/zero) is refused instead of filling the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

// Reads a whole file of at most `limit` bytes into bytes; kFileNotFound
// when there is none, kPathFileAccess for a folder. A longer one is not
// read (a regular file) or read no further than limit + 1 bytes (a
// device, a pipe): bytes is then empty, *over true, and *size the file's
// length, or -1 where it has none. *over is false otherwise.
DosError ReadFileAtMost(Disk& disk, const std::string& path, size_t limit, std::string* bytes,
                        bool* over, int64_t* size);

}  // namespace platform
