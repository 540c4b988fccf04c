// The system calls and path rules the file units of platform/ share
// (random_file, replacement_file, whole_file, limited_read, journal,
// run_lock): each call
// asks the Disk first, so that a test's disk can fail it, and gives its
// failure as a DosError. Only for platform/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

// Writes n bytes at an offset (pwrite), or at the file's position for a
// negative offset, retrying short writes. A failing disk takes half the
// bytes, then gives the error.
DosError WriteAll(Disk& disk, int fd, const char* p, size_t n, int64_t offset);

// fsync; a file system that cannot flush (EINVAL, EROFS) has nothing to do.
DosError Flush(Disk& disk, int fd);

// unlink; a missing file is no failure.
DosError Remove(Disk& disk, const std::string& path);

// A file opened to be read whole: its descriptor, and its mode and
// length when opened.
struct FileToRead {
  int fd = -1;
  unsigned mode = 0;
  int64_t size = 0;
};

// Opens path to read it (after the Disk's kOpen): a missing file gives
// kFileNotFound, a folder kPathFileAccess, with nothing left open; else the
// caller closes f->fd.
DosError OpenToRead(Disk& disk, const std::string& path, FileToRead* f);

// Reads what is left of an open file onto the end of bytes, straight into
// the string's room (one reserved for the whole file takes it in one read,
// and one more finds the end): 0 at its end, else the errno of the read
// that failed.
int ReadRest(int fd, std::string* bytes);

// What comes before a file's own name in a path, "dir/" or "" (the
// current folder), to put another name beside it.
std::string FolderPrefix(const std::string& path);

// The folder that holds a file, to open or look at: its FolderPrefix, or
// "." for the current folder.
std::string FolderOf(const std::string& path);

// Flushes the folder that holds a path on a disk, so that a name made or
// changed in it is on the disk. A folder that cannot be opened for reading
// (mode 0333) cannot be flushed from here: kNone, and the system writes
// the name back in its own time.
DosError SyncDirectoryOf(Disk& disk, const std::string& path);

// The file a path names once every symbolic link on the way to it is
// followed (a relative target counts from the link's folder): the path
// itself when it names no link, the target as named when it does not exist
// yet. A chain of more than 40 links (a loop) gives the path back as it
// was, for the open that follows to fail on.
std::string FollowLinks(const std::string& path);

// Failures that mean a folder takes no new file from this process.
bool NoNewFile(DosError e);

}  // namespace platform
