// File services as DOS offers them to the program: a random-access file
// opened (and created when missing) for reading and writing, sequential
// output, deletion, and a crash-safe replace for full rewrites. Failures
// come back as a DosError, one of the few kinds of failure ORLX tells apart,
// each with the words it shows for it; this is the only code that sees
// errno. Each service works on the Disk it is given (platform/disk.h):
// the program's own, or a test's that fails on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/disk.h"

namespace platform {

// The numbers only keep each kind's value fixed (they show in test output);
// nothing reads or stores them.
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

// The words ORLX shows for a failure ("Disk full"); "" for kNone.
const char* DosErrorText(DosError e);

// The failure an errno value stands for, for the other platform units.
DosError DosErrorOfErrno(int error);

// The file a path names once every symbolic link on the way to it is
// followed (a relative target counts from the link's folder): the path
// itself when it names no link, the target as named when it does not exist
// yet. A chain of more than 40 links (a loop) gives the path back as it
// was, for the open that follows to fail on.
std::string FollowLinks(const std::string& path);

// Flushes the folder that holds a path on a disk, so that a name made or
// changed in it is on the disk. A folder that cannot be opened for reading (mode 0333)
// cannot be flushed from here: kNone, and the system writes the name back
// in its own time.
DosError SyncDirectoryOf(Disk& disk, const std::string& path);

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

class RunLock;
class InPlaceRewrite;

// Writes a whole file so that the old content stays intact until the new
// one is complete on disk. A symbolic link is followed: what is rewritten
// is the link's target, and the link stays.
//
// The usual way is a temporary beside the file (its name with ".new"
// added), flushed, locked, renamed over it, and the folder flushed; the new
// file keeps the old one's permission bits, owner and group. Where that
// rename would change what the user has, the file is rewritten in place
// instead, guarded by a journal (platform/journal.h): a file with more than one hard
// link (the rename would split them), an owner or group the new file cannot
// be given, a folder that takes no new file. A read-only target is refused
// with kPermissionDenied before anything is written, and so is a missing one
// in a read-only folder.
//
// On every failure before the new content reaches the file the temporary
// or the journal is removed and the old file is untouched. A failure while
// a journal is copied over the file leaves the journal, complete, for the
// next start to finish (FinishJournal in platform/journal.h, which also
// tells how the journal is made and found). A temporary left behind by an
// earlier run is removed first.
//
// Read-only means what it means to a DOS user: the owner's write
// permission bit is off (the bit DOS file systems map the read-only
// attribute to), or this process may not write. The bit is looked at on its
// own because root may write whatever the bits say.
//
// The replacement works on the disk it is made on, which must outlive it.
class ReplacementFile {
 public:
  explicit ReplacementFile(Disk& disk);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // an unfinished replacement is thrown away

  // Starts the replacement of the file a path names (see above); an
  // unfinished one is thrown away first.
  DosError open(const std::string& path);
  // Rewrites an existing, writable file where it is instead: emptied at
  // once, then written and flushed. Not safe against a failure half-way;
  // only for data that can be made again, where even a journal has no
  // place.
  DosError openInPlace(const std::string& path);
  // Adds bytes to the new content; a failure throws the replacement away.
  DosError write(std::string_view bytes);
  // Flushes and puts the new content in place. When the new file is
  // renamed in and a lock is given (the run's lock on this file), the new
  // file is locked before the rename and the lock goes over to it, so that
  // the file the name leads to is locked at every moment.
  DosError commit(RunLock* lock = nullptr);
  // True after open when the rewrite goes in place behind a journal.
  bool journaled() const { return mode_ == Mode::kJournal; }

 private:
  enum class Mode { kRename, kInPlace, kJournal };
  DosError fail(DosError e);  // throws the unfinished file away
  DosError openJournal(uint64_t device, uint64_t inode);
  Disk& disk_;
  std::string path_, temp_;
  int fd_ = -1;  // the temporary, or the file itself rewritten in place
  Mode mode_ = Mode::kRename;
  std::unique_ptr<InPlaceRewrite> journal_;  // the rewrite behind a journal
};

// Removes the temporary (the target's name with ".new") a rewrite cut off
// by a crash left beside the file a path names; *removed tells whether
// there was one. Only for the holder of the file's lock, as a running
// rewrite of another process has its temporary there too.
DosError RemoveLeftover(Disk& disk, const std::string& path, bool* removed);

// Deletes a file; kFileNotFound when there is none.
DosError DeleteFile(Disk& disk, const std::string& path);

// Reads a whole file into bytes; kFileNotFound when there is none.
DosError ReadWholeFile(Disk& disk, const std::string& path, std::string* bytes);

// Reads the whole of a regular file, never waiting on what is not one: the
// name is looked at before it is opened, and the open does not wait.
// kFileNotFound when there is none; a name that leads to a FIFO, a device,
// a socket or a folder gives kPathFileAccess with *notAFile saying which
// ("a FIFO, not a regular file"), else *notAFile is emptied. Takes no lock
// and creates nothing.
DosError ReadRegularFile(Disk& disk, const std::string& path, std::string* bytes,
                         std::string* notAFile);

// What a file of this stat mode is, in words, when it is no regular file
// ("a FIFO, not a regular file").
const char* NotARegularFile(unsigned mode);

}  // namespace platform
