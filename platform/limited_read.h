// Reading a file whose length the program does not control (a schedule
// to import) with a cap on what is read, so that a huge or endless one
// (a pipe from `yes`) is refused instead of filling the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

// The name that stands for standard input.
constexpr char kStandardInputName[] = "-";

// Reads a whole file of at most `limit` bytes into bytes. The name is a
// regular file or a FIFO (a pipe such as <(zcat f.gz)), whose open waits,
// asleep, for a writer; kStandardInputName reads standard input, whatever
// it is. kFileNotFound when there is none; a name that leads to a folder,
// a device or a socket is refused at once, unread, with kPathFileAccess
// and *notAFile saying which ("a device, not a regular file"), else
// *notAFile is emptied. A longer file is not read (a regular file) or
// read no further than limit + 1 bytes (a pipe): bytes is then empty,
// *over true, and *size the file's length, or -1 where it has none. *over
// is false otherwise; bytes is empty after any failure.
DosError ReadFileAtMost(Disk& disk, const std::string& path, size_t limit, std::string* bytes,
                        bool* over, int64_t* size, std::string* notAFile);

}  // namespace platform
