// Reading a whole file in one go: a file the program keeps (ReadWholeFile),
// and one a user names, which may be anything (ReadRegularFile, never
// waiting on a FIFO or a device). Failures come back as a DosError
// (platform/file_error.h); each read works on the Disk it is given
// (platform/disk.h). For a file whose length the program does not control,
// with a cap on what is read, see platform/limited_read.h.
#pragma once

#include <string>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

// Reads a whole file into bytes; kFileNotFound when there is none,
// kPathFileAccess for a folder. bytes is empty after any failure.
DosError ReadWholeFile(Disk& disk, const std::string& path, std::string* bytes);

// Reads the whole of a regular file, never waiting on what is not one: the
// name is looked at before it is opened, and the open does not wait.
// kFileNotFound when there is none; a name that leads to a FIFO, a device,
// a socket or a folder gives kPathFileAccess with *notAFile saying which
// ("a FIFO, not a regular file"), else *notAFile is emptied. Takes no lock
// and creates nothing; bytes is empty after any failure.
DosError ReadRegularFile(Disk& disk, const std::string& path, std::string* bytes,
                         std::string* notAFile);

// Opens a regular file for reading as ReadRegularFile does, for a caller
// that reads it its own way: *fd is the open file (the caller closes it),
// or -1 with the failure given and *notAFile saying what the name leads to
// when it is no regular file.
DosError OpenRegularFile(Disk& disk, const std::string& path, int* fd, std::string* notAFile);

// What a file of this stat mode is, in words, when it is no regular file
// ("a FIFO, not a regular file"); "not a regular file" for a kind not named.
const char* NotARegularFile(unsigned mode);

}  // namespace platform
