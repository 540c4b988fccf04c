// A crash-safe rewrite of a whole file (ReplacementFile), and the tidy-up
// of the temporary a rewrite cut off by a crash leaves (RemoveLeftover).
// Failures come back as a DosError (platform/file_error.h); each works on
// the Disk it is given (platform/disk.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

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
  // The file the last failure came from, for its message: the journal's
  // name when it was the journal's own (see InPlaceRewrite::failedJournal),
  // else path as given.
  std::string failedFile(const std::string& path) const;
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

}  // namespace platform
