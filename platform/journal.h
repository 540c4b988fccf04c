// Rewrites in place behind a journal, for a file that a new file renamed
// over it would change (a second hard link, an owner the new file cannot
// be given, a folder that takes no new file; see ReplacementFile), and what
// a later start or reader does with one that a crash cut short.
//
// The journal, orlx-DEVICE-INODE.journal after the numbers of the file it
// belongs to, lies beside the file where the folder takes a new file, else
// in the user's state folder ($XDG_STATE_HOME/orlx, or
// ~/.local/state/orlx). It holds both the new content and the old one, so
// that a start can tell the file it was made for in every state a cut-short
// copy leaves. A 56-byte header, the numbers 64-bit in the machine's byte
// order:
//   bytes  0-7   "ORLXJNL2"
//   bytes  8-15  the device of the file it belongs to
//   bytes 16-23  the inode of that file
//   bytes 24-31  the length of the new content
//   bytes 32-39  the length of the old content
//   bytes 40-47  the FNV-1a 64-bit checksum of the new content
//   bytes 48-55  that of the old content
//   then the new content, then the old one.
//
// The rewrite, in this order: the new content is written behind a header
// of zeros, the old content after it; both flushed; the header written and
// flushed, the journal's folder flushed. Then the file is locked against
// readers (an open-file-description write lock, apart from the run's own
// lock), its new length reserved (fallocate, the length kept, so a full
// disk fails here; a file system without it goes on), and the pending mark
// set on the file itself and flushed: the extended attribute
// user.orlx.journal, holding the journal's absolute path, a NUL, and the
// absolute folder of the file. Only then is the new content copied over the
// file, which is cut to the new length and flushed; the mark is removed and
// the file flushed, the reader lock let go, and the journal removed and its
// folder flushed. So the mark is on the file, whatever name reaches it,
// exactly while the file may be neither the old content nor the new one.
//
// A file system that keeps no extended attributes (or refuses them on this
// file) gets no mark: a journal is then found by its name alone, beside the
// file or in this user's state folder, and finished when the file fits it
// (below); a start from another folder or another user's state folder does
// not see it there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/file_error.h"

namespace platform {

// One rewrite of a file in place behind a journal, on a disk that must
// outlive it.
class InPlaceRewrite {
 public:
  explicit InPlaceRewrite(Disk& disk) : disk_(disk) {}
  InPlaceRewrite(const InPlaceRewrite&) = delete;
  InPlaceRewrite& operator=(const InPlaceRewrite&) = delete;
  ~InPlaceRewrite() { abandon(); }

  // Opens the file at path (links already followed), which must be the
  // file of device and inode (else kPathFileAccess), for reading and
  // writing, and makes its journal beside it or in the state folder; no
  // place for it anywhere is kPermissionDenied. Nothing of the file is
  // changed.
  DosError open(const std::string& path, uint64_t device, uint64_t inode);
  // Adds bytes to the new content; a failure abandons the rewrite.
  DosError write(std::string_view bytes);
  // Completes the journal and copies the new content over the file (see
  // above). A failure before the copy abandons the rewrite with the file
  // untouched; a failure from the copy on leaves the journal and the mark
  // for the next start.
  DosError commit();
  // The journal as opened, when the last failure was one of its own (its
  // writes, flushes, folder or removal, a full disk among them), so that
  // what failed can be named; "" when it was the file's or nothing failed.
  std::string failedJournal() const { return journalFailed_ ? journal_ : std::string(); }
  // Throws an unfinished rewrite away: before the copy the journal and the
  // mark go and the file is untouched; once the copy began (or when the
  // mark cannot be taken off) they stay for FinishJournal.
  void abandon();

 private:
  DosError fail(DosError e);
  DosError ofJournal(DosError e);  // notes a failure of the journal's own
  DosError completeJournal();
  DosError copyOver();
  Disk& disk_;
  std::string journal_, journalPath_, folder_;  // the journal as opened, and absolute
  int fd_ = -1;                                 // the journal
  int target_ = -1;                             // the file itself
  int64_t written_ = 0;
  uint64_t sum_ = 0;
  bool marked_ = false;   // the pending mark is on the file
  bool copying_ = false;  // the file may be mixed: the journal must stay
  bool journalFailed_ = false;
};

// What FinishJournal found and did.
enum class JournalFound {
  kNone,         // no journal of the file, and no mark
  kFinished,     // the file fit its journal and is now the new content
  kDiscarded,    // a journal that never touched the file (incomplete, or
                 // beside a file that is wholly the old or the new content
                 // and has no mark) was removed
  kKeptAside,    // the file does not fit the journal (restored, edited, or
                 // the journal is damaged or of an older kind): the file is
                 // left as it is, the mark removed, the journal kept
  kUnreachable,  // the file is marked but its journal cannot be opened, or
                 // is not where this start looks for it
  kForeignMark   // the file's mark names no journal of it: the mark is
                 // left, and nothing it names is opened, moved or removed
};

struct JournalOutcome {
  JournalFound found = JournalFound::kNone;
  // kKeptAside: where the journal now is (a name ending in ".kept", which
  // no start picks up); kUnreachable: the journal the mark names.
  std::string journal;
  // kUnreachable: the absolute folder of the file the rewrite ran on,
  // where the user whose journal it is finishes it.
  std::string folder;
  DosError why = DosError::kNone;  // kUnreachable: why it cannot be opened
  bool damaged = false;            // kKeptAside: the journal itself is not whole
  // kUnreachable: the journal has the file's journal name but lies neither
  // in one of the file's folders nor in a state folder of this user's, so
  // it was not looked at (why is then kNone).
  bool outOfReach = false;
  // Journals of files no longer in the file's folder (see FinishJournal),
  // each kept aside: their names now.
  std::vector<std::string> strays;
};

// Looks at the file a path names (symbolic links followed) for a rewrite
// in place that a crash cut short: the journal the file's mark names, else
// one found by its name beside the file or in the state folder. The journal
// is applied only when every byte of the file is the new or the old
// content's byte at its place and its length is one a copy passes through
// (the old length up to the longer of the two, or the new one), as a
// cut-short copy leaves it whatever reached the disk; then the copy is
// completed and flushed, the mark removed and the journal removed
// (kFinished). Without a mark on a file system that keeps marks, the file
// was never touched: the journal is removed when the file is the old or the
// new content (kDiscarded). Whatever else is found is another file, and
// *out says so (kKeptAside, kUnreachable). Reads the journal's header before
// anything else and reads nothing its size does not bear out; never more
// than 64 KiB of it at a time. A failing disk comes back as the error, with
// the journal and the mark left for another try; no such file is kNone.
// The caller holds the file's run lock.
DosError FinishJournal(Disk& disk, const std::string& path, JournalOutcome* out);

// True when the file a path names has a pending mark, or a journal of it
// is found by its name, for FinishJournal to look at.
bool JournalLeft(Disk& disk, const std::string& path);

// What a reader found of a rewrite in place of the file it reads.
struct PendingRewrite {
  enum class Kind {
    kNone,
    kRunning,  // a rewrite holds the file beyond the wait: try again
    kCutShort  // a rewrite was cut short; the next start finishes it
  };
  Kind kind = Kind::kNone;
  std::string folder;  // kCutShort: the folder to start ORLX in to finish it
};

// What a reader of path tells of a pending rewrite, without a line end:
// "PATH is being rewritten" (kRunning), "PATH is half-rewritten; finish it
// by starting ORLX in FOLDER" (kCutShort); empty for kNone.
std::string PendingRewriteText(const std::string& path, const PendingRewrite& pending);

// Reads the whole of a regular file as ReadRegularFile does
// (platform/whole_file.h), but never in
// the middle of a rewrite in place: a shared lock against the rewrite's
// writer is waited for at most 2 seconds (asleep, trying every 10 ms), then
// the file's mark (or, without marks, a journal found by its name) is
// looked at. With a rewrite running or cut short, *pending says which and
// bytes stay empty (kNone is returned); otherwise bytes is the old or the
// new content, whole.
DosError ReadSettledFile(Disk& disk, const std::string& path, std::string* bytes,
                         std::string* notAFile, PendingRewrite* pending);

// A file opened the way ReadSettledFile reads it and kept open, with the
// shared lock against a rewrite in place held until close (or the end of
// the object), so that it can be read in pieces that all come from one
// content: the old one or the new one, never a mixture.
class SettledFile {
 public:
  explicit SettledFile(Disk& disk) : disk_(disk) {}
  ~SettledFile() { close(); }
  SettledFile(const SettledFile&) = delete;
  SettledFile& operator=(const SettledFile&) = delete;

  // Opens and locks path with ReadSettledFile's wait and checks, and gives
  // its errors. With a rewrite running or cut short, *pending says which,
  // kNone is returned and nothing is open to read.
  DosError open(const std::string& path, std::string* notAFile, PendingRewrite* pending);
  // Whether open left the file open to read.
  bool isOpen() const { return fd_ >= 0; }
  // The file's length when it was opened (0 when unknown).
  int64_t length() const { return length_; }
  // Reads the next bytes into to, as many as n while the file has them:
  // *got < n only at the end of the file (0 there). A failed read is the
  // error, with *got what came before it.
  DosError read(char* to, size_t n, size_t* got);
  // Reads all the rest of the file onto the end of bytes, in one call when
  // bytes has the room reserved.
  DosError readRest(std::string* bytes);
  // Lets go of the lock and the file; nothing to do when not open.
  void close();

 private:
  // The disk's injected read fault, looked at before the first read only.
  int firstReadFault();

  Disk& disk_;
  int fd_ = -1;
  int64_t length_ = 0;
  bool readBefore_ = false;
};

}  // namespace platform
