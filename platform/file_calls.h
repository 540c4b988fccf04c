// The system calls the file units of platform/ share (dos_file, journal):
// each one asks the Disk first, so that a test's disk can fail it, and
// gives its failure as a DosError. Only for platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/disk.h"
#include "platform/dos_file.h"

namespace platform {

// Writes n bytes at an offset (pwrite), or at the file's position for a
// negative offset, retrying short writes. A failing disk takes half the
// bytes, then gives the error.
DosError WriteAll(Disk& disk, int fd, const char* p, size_t n, int64_t offset);

// fsync; a file system that cannot flush (EINVAL, EROFS) has nothing to do.
DosError Flush(Disk& disk, int fd);

// unlink; a missing file is no failure.
DosError Remove(Disk& disk, const std::string& path);

// Reads what is left of an open file onto the end of bytes, straight into
// the string's room (one reserved for the whole file takes it in one read,
// and one more finds the end): 0 at its end, else the errno of the read
// that failed.
int ReadRest(int fd, std::string* bytes);

// What comes before a file's own name in a path, "dir/" or "" (the
// current folder), to put another name beside it.
std::string FolderPrefix(const std::string& path);

// Failures that mean a folder takes no new file from this process.
bool NoNewFile(DosError e);

// Opens a regular file for reading without waiting on what is not one (see
// ReadRegularFile): *fd is the open file, or -1 with the failure given and
// *notAFile saying what the name leads to when it is no regular file.
DosError OpenRegularFile(Disk& disk, const std::string& path, int* fd, std::string* notAFile);

}  // namespace platform
