// ORLX.RCV, the receptions, beside ORLX.LOG: a header, then fixed records
// (log/reception_record.h). The header is as long as one record, so that
// record n starts at n times the record size:
//   bytes 0-7    "ORLX.RCV"
//   byte  8      a blank
//   bytes 9-10   the version, "01"
//   byte  11     a blank
//   bytes 12-15  the record size in bytes, "0191"
//   then blanks up to the CR LF that ends it.
// Version 02 has records of 236 bytes ("02", "0236"), with the place the
// broadcast came from: a file is made in version 01, and becomes 02 when a
// reception with such a field is added to it (each record made longer
// with blank fields, damaged ones too); records of a version-01 file load
// as they always did.
// A later version that adds fields at the end of the record raises both:
// this one reads such a file by the fields it knows, keeps the other bytes
// of each record through every rewrite, and writes them blank in a record
// it adds.
//
// Each write takes the lock of the file itself (platform::RunLock), waiting
// for it a little, so that a shell command and the full-screen program in
// the same folder take turns; a rewrite a crash cut short is finished or
// tidied first, as the program's start does for the log. An addition is a
// write at the end, flushed before it returns, undone on a failure; an edit
// or a deletion writes the file anew through platform::ReplacementFile. A
// damaged record (a field that is not what its place holds, a short last
// one) is reported by its number, and kept byte for byte by every write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "log/reception_record.h"
#include "platform/disk.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/run_lock.h"

namespace logbook {

constexpr const char* kReceptionFileName = "ORLX.RCV";
constexpr int kReceptionVersion = 2;  // the latest this one knows
// The longest record a later version may have.
constexpr size_t kMostReceptionRecordSize = 4096;

// The header of a new file of version 1 (kReceptionRecordSize bytes) or 2
// (kReceptionVersion2Size).
std::string ReceptionHeader(int version = 1);

// One record of the file as it lies there.
struct StoredReception {
  int32_t number = 0;                  // 1 for the first record after the header
  std::string bytes;                   // the record as on disk
  std::optional<Reception> reception;  // nothing when damaged
  std::string why;                     // damaged: what is wrong
};

struct ReceptionFile {
  std::string notOurs;  // the bytes are no reception file: why ("" when they are, or empty)
  int version = 0;      // 0 for an empty file
  size_t recordSize = kReceptionRecordSize;
  std::vector<StoredReception> records;  // a short last one among them, damaged
  // The damaged records.
  size_t damaged() const;
};

// The records of a reception file's bytes read one by one, without a copy,
// for a reader that goes over them once (the list), the file whole or in
// pieces. The header is read as ParseReceptionFile reads it.
class ReceptionReader {
 public:
  // bytes (which must outlive the reader, or the next more()) are the file
  // from its start: the whole file, or with `last` false its first piece,
  // which holds at least the header when the file has one.
  explicit ReceptionReader(std::string_view bytes, bool last = true);
  const std::string& notOurs() const { return notOurs_; }
  int version() const { return version_; }
  size_t recordSize() const { return size_; }
  // The next record: false past the last one of the bytes given (in a
  // piece not the last, past the last whole one). *record is its bytes (a
  // short last one of the file too); true in *whole when it decoded into
  // *r, else *why says what is wrong. r's strings keep their room from one
  // call to the next.
  bool next(int32_t* number, std::string_view* record, Reception* r, bool* whole, std::string* why);
  // The bytes of the piece that next() has not read (a part of a record).
  std::string_view unread() const { return bytes_.substr(at_); }
  // Goes on with the next piece: unread() of the last one, then the bytes
  // that follow it in the file; `last` when it ends the file.
  void more(std::string_view bytes, bool last);

 private:
  std::string_view bytes_;
  std::string notOurs_;
  int version_ = 0;
  size_t size_ = kReceptionRecordSize;
  size_t at_ = 0;  // the next record's first byte; bytes_.size() when none
  bool last_ = true;
  int32_t number_ = 0;
};

// The records of a reception file's bytes. No bytes: no records, version 0.
// A header that is not one (another file under the name, a record size
// below version 1's or above kMostReceptionRecordSize) gives notOurs and no
// records. Bytes past the last whole record are a short, damaged record.
// Never fails otherwise; reads nothing outside bytes.
ReceptionFile ParseReceptionFile(std::string_view bytes);

// The outcome of a write.
struct ReceptionWrite {
  platform::DosError error = platform::DosError::kNone;  // with doing: the system's failure
  const char* doing = "";                                // "open", "lock", "read", "write"
  std::string problem;       // a refusal in words: no reception file, a lock held,
                             // a record changed since it was read; "" when none
  bool journalLeft = false;  // a failure left a journal for the next write to finish
  int32_t number = 0;        // AppendReception: the new record's number
  bool ok() const { return error == platform::DosError::kNone && problem.empty(); }
};

// Takes the lock of the file at path that every write takes, waiting
// (asleep) up to 5 seconds while another process holds it: ok with the
// lock held, or a problem in words (held too long, not a file). With
// `create` a missing file is made empty; without, a missing file is ok
// with no lock held.
ReceptionWrite LockReceptions(platform::Disk& disk, const std::string& path,
                              platform::RunLock& lock, bool create);

// Adds r (which ReceptionProblem passes) at the end of the file at path,
// making the file with its header when it is missing or empty; a short last
// record is first made whole with blanks. When r has fields of version 2
// (HasVersion2Fields) and the file's records are shorter, the file is
// written anew in version 2 with r at its end (as RewriteReceptions
// writes). On the disk (flushed) when it
// returns ok; after a failure the file is cut back to what it was. A file
// that is not a reception file is refused and left alone, and so is one
// whose lock another process holds for more than 5 seconds.
ReceptionWrite AppendReception(platform::Disk& disk, const std::string& path, const Reception& r);

// One change of a rewrite: record `number`, which must still be `expected`
// byte for byte, becomes `becomes` (which ReceptionProblem passes), or goes
// when that is nothing.
struct ReceptionChange {
  int32_t number = 0;
  std::string expected;
  std::optional<Reception> becomes;
};

// Writes the file anew with the changes made and every other record,
// damaged ones too, as it was; an edited record keeps the bytes a later
// version has past this version's fields. Nothing is written when a change
// names a record the file does not have or one that is no longer what it
// expects (another process changed it: problem says so). The old file
// stays whole until the new one is complete (or a journal is left for the
// next write or start, journalLeft).
ReceptionWrite RewriteReceptions(platform::Disk& disk, const std::string& path,
                                 std::span<const ReceptionChange> changes);

// What a reader found.
struct ReceptionRead {
  platform::DosError error = platform::DosError::kNone;
  std::string notAFile;              // kPathFileAccess: what the name leads to
  platform::PendingRewrite pending;  // a rewrite in place running or cut short: nothing read
  bool missing = false;              // there is no file: no receptions
  std::string bytes;                 // the file as read
  std::string notOurs;               // the bytes are no reception file: why
};

// Reads the file at path whole, without a lock of its own and never in the
// middle of a rewrite (platform::ReadSettledFile), and looks at its header.
ReceptionRead ReadReceptions(platform::Disk& disk, const std::string& path);

}  // namespace logbook
