#include "log/reception_file.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/random_file.h"
#include "platform/replacement_file.h"
#include "platform/run_lock.h"
#include "platform/whole_file.h"

namespace logbook {

namespace {

using platform::DosError;

constexpr std::string_view kMagic = "ORLX.RCV";
constexpr size_t kHeaderFields = 16;  // magic, version and size; then blanks
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockRetry = std::chrono::milliseconds(10);

bool TwoDigits(std::string_view s, size_t n, int* out) {
  if (s.size() != n) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// The header at the start of bytes: its version and record size, or why it
// is no header of a reception file.
std::string ReadHeader(std::string_view bytes, int* version, size_t* size) {
  if (bytes.size() < kHeaderFields || bytes.substr(0, kMagic.size()) != kMagic || bytes[8] != ' ' ||
      bytes[11] != ' ')
    return "it does not begin as a reception file does (\"ORLX.RCV 01 0191\")";
  int v = 0, n = 0;
  if (!TwoDigits(bytes.substr(9, 2), 2, &v) || v < 1 || !TwoDigits(bytes.substr(12, 4), 4, &n))
    return "its header names no version and record size";
  if (size_t(n) < kReceptionRecordSize || size_t(n) > kMostReceptionRecordSize)
    return "its header names a record size of " + std::to_string(n) + " bytes";
  if (bytes.size() < size_t(n) || bytes.substr(size_t(n) - 2, 2) != "\r\n")
    return "its header is not ended by CR LF";
  *version = v;
  *size = size_t(n);
  return "";
}

// The record size of a file whose first bytes are head; "" when it is one.
std::string RecordSizeOf(std::string_view head, size_t* size) {
  int version = 0;
  return ReadHeader(head, &version, size);
}

}  // namespace

ReceptionWrite LockReceptions(platform::Disk& disk, const std::string& path,
                              platform::RunLock& lock, bool create) {
  ReceptionWrite w;
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    std::string why;
    switch (lock.take(disk, path, create, &why)) {
      case platform::RunLock::Result::kTaken:
        return w;
      case platform::RunLock::Result::kHeld:
        if (std::chrono::steady_clock::now() >= deadline) {
          w.problem = "another ORLX keeps " + path + " locked";
          return w;
        }
        std::this_thread::sleep_for(kLockRetry);
        continue;
      case platform::RunLock::Result::kMissing:  // not with create
        return w;
      case platform::RunLock::Result::kNotAFile:
        w.problem = path + " is " + why;
        return w;
      case platform::RunLock::Result::kCannotOpen:
      case platform::RunLock::Result::kFailed:
        w.problem = "cannot lock " + path + ": " + why;
        return w;
    }
  }
}

namespace {

// What a run cut short left of a rewrite: a journal finished, a temporary
// removed, as a start does for the log. The lock is held.
ReceptionWrite TidyAfterCrash(platform::Disk& disk, const std::string& path) {
  ReceptionWrite w;
  platform::JournalOutcome j;
  if (DosError e = platform::FinishJournal(disk, path, &j); e != DosError::kNone) {
    w.error = e;
    w.doing = "finish the rewrite of";
    return w;
  }
  if (j.found == platform::JournalFound::kUnreachable) {
    w.problem = path + " is half-rewritten; finish it by starting ORLX in " + j.folder;
    return w;
  }
  bool removed = false;
  if (DosError e = platform::RemoveLeftover(disk, path, &removed); e != DosError::kNone) {
    w.error = e;
    w.doing = "remove the leftover of";
  }
  return w;
}

ReceptionWrite Failed(DosError e, const char* doing) {
  ReceptionWrite w;
  w.error = e;
  w.doing = doing;
  return w;
}

// The record of r for a file of records of `size` bytes: this version's
// fields, then `later` (the bytes a later version has past them, blanks
// when none), then CR LF.
// Where the bytes of a version this one does not know begin in a record of
// `size` bytes: after version 2's fields when it has them.
size_t KnownBytes(size_t size) {
  return (size >= kReceptionVersion2Size ? kReceptionVersion2Size : kReceptionRecordSize) - 2;
}

std::string RecordOfSize(const Reception& r, size_t size, std::string_view later) {
  std::string record =
      size >= kReceptionVersion2Size ? EncodeReceptionVersion2(r) : EncodeReception(r);
  record.resize(KnownBytes(size));
  std::string rest(later.substr(0, size - 2 - KnownBytes(size)));
  rest.resize(size - 2 - KnownBytes(size), ' ');
  return record + rest + "\r\n";
}

// The bytes of a record of `size` bytes that a later version has past
// this version's fields; what a short record lacks of them is not there.
std::string_view LaterFields(std::string_view record, size_t size) {
  const size_t from = KnownBytes(size);
  if (record.size() <= from) return {};
  return record.substr(from, std::min(record.size(), size - 2) - from);
}

// Writes the end of a file of `length` bytes: the header when it is empty,
// blanks to make a short last record whole, then the record; flushed.
DosError WriteAtEnd(platform::RandomFile& f, int64_t length, size_t size, const Reception& r,
                    int32_t* number) {
  std::string bytes;
  if (length == 0) bytes = ReceptionHeader(size >= kReceptionVersion2Size ? 2 : 1);
  const size_t tail = length == 0 ? 0 : size_t(length) % size;
  if (tail != 0) bytes.append(size - tail, ' ');
  bytes += RecordOfSize(r, size, "");
  *number = int32_t((uint64_t(length) + bytes.size()) / size - 1);
  if (DosError e = f.writeAt(length, bytes.data(), bytes.size()); e != DosError::kNone) return e;
  return f.flush();
}

// A record of a version-1 file as version 2 has it: version 1's bytes (a
// short one made whole with blanks), blank fields of version 2, CR LF.
std::string Version2Record(const StoredReception& s) {
  if (s.reception) return RecordOfSize(*s.reception, kReceptionVersion2Size, "");
  std::string bytes = s.bytes.substr(0, kReceptionRecordSize - 2);
  bytes.resize(kReceptionVersion2Size - 2, ' ');
  return bytes + "\r\n";
}

// The file at path read whole for a rewrite, its bytes into *bytes and
// their records into *file; a failure, or a file that is no reception file
// (left as it is), as the write's outcome.
ReceptionWrite ReadForRewrite(platform::Disk& disk, const std::string& path, std::string* bytes,
                              ReceptionFile* file) {
  std::string notAFile;
  if (DosError e = platform::ReadRegularFile(disk, path, bytes, &notAFile); e != DosError::kNone)
    return Failed(e, "read");
  *file = ParseReceptionFile(*bytes);
  ReceptionWrite w;
  if (!file->notOurs.empty())
    w.problem = path + " is no reception file: " + file->notOurs + "; it is left as it is";
  return w;
}

// The file at path (of records shorter than version 2's; the lock held)
// written anew in version 2 with r at its end.
ReceptionWrite UpgradeWithReception(platform::Disk& disk, const std::string& path,
                                    const Reception& r, platform::RunLock& lock) {
  std::string bytes;
  ReceptionFile file;
  if (ReceptionWrite w = ReadForRewrite(disk, path, &bytes, &file); !w.ok()) return w;
  ReceptionWrite w;
  std::string next = ReceptionHeader(2);
  for (const StoredReception& s : file.records) next += Version2Record(s);
  next += RecordOfSize(r, kReceptionVersion2Size, "");
  w.number = int32_t(file.records.size() + 1);
  platform::ReplacementFile out(disk);  // thrown away unless committed
  if (DosError e = out.open(path); e != DosError::kNone) return Failed(e, "write");
  if (DosError e = out.write(next); e != DosError::kNone) return Failed(e, "write");
  if (DosError e = out.commit(&lock); e != DosError::kNone) {
    w = Failed(e, "write");
    w.journalLeft = platform::JournalLeft(disk, path);
  }
  return w;
}

}  // namespace

std::string ReceptionHeader(int version) {
  const size_t size = version >= 2 ? kReceptionVersion2Size : kReceptionRecordSize;
  char head[kHeaderFields + 1];
  std::snprintf(head, sizeof head, "ORLX.RCV %02d %04zu", version >= 2 ? 2 : 1, size);
  std::string header(head);
  header.resize(size - 2, ' ');
  return header + "\r\n";
}

size_t ReceptionFile::damaged() const {
  return size_t(std::count_if(records.begin(), records.end(),
                              [](const StoredReception& s) { return !s.reception; }));
}

ReceptionReader::ReceptionReader(std::string_view bytes, bool last)
    : bytes_(bytes), at_(bytes.size()), last_(last) {
  if (bytes.empty()) return;
  notOurs_ = ReadHeader(bytes, &version_, &size_);
  if (notOurs_.empty()) at_ = size_;
}

void ReceptionReader::more(std::string_view bytes, bool last) {
  // A file that is none has no records in any piece.
  bytes_ = notOurs_.empty() ? bytes : std::string_view();
  at_ = 0;
  last_ = last;
}

bool ReceptionReader::next(int32_t* number, std::string_view* record, Reception* r, bool* whole,
                           std::string* why) {
  if (at_ >= bytes_.size() || (!last_ && bytes_.size() - at_ < size_)) return false;
  *number = ++number_;
  *record = bytes_.substr(at_, size_);
  at_ += size_;
  if (record->size() < size_) {
    *whole = false;
    *why = "the record is short (" + std::to_string(record->size()) + " of " +
           std::to_string(size_) + " bytes)";
    return true;
  }
  *whole = DecodeReceptionInto(*record, r, why);
  return true;
}

ReceptionFile ParseReceptionFile(std::string_view bytes) {
  ReceptionFile file;
  ReceptionReader reader(bytes);
  file.notOurs = reader.notOurs();
  file.version = reader.version();
  file.recordSize = reader.recordSize();
  StoredReception s;
  std::string_view record;
  Reception r;
  bool whole = false;
  while (reader.next(&s.number, &record, &r, &whole, &s.why)) {
    s.bytes.assign(record);
    if (whole)
      s.reception = r;
    else
      s.reception.reset();
    if (whole) s.why.clear();
    file.records.push_back(s);
  }
  return file;
}

ReceptionWrite AppendReception(platform::Disk& disk, const std::string& path, const Reception& r) {
  platform::RunLock lock;
  if (ReceptionWrite w = LockReceptions(disk, path, lock, true); !w.ok()) return w;
  if (ReceptionWrite w = TidyAfterCrash(disk, path); !w.ok()) return w;
  platform::RandomFile f(disk);
  if (DosError e = f.open(path); e != DosError::kNone) return Failed(e, "open");
  int64_t length = 0;
  if (DosError e = f.length(&length); e != DosError::kNone) return Failed(e, "read");
  size_t size = kReceptionRecordSize;
  if (length > 0) {
    std::string head(kMostReceptionRecordSize, '\0');
    size_t got = 0;
    if (DosError e = f.readAt(0, head.data(), head.size(), &got); e != DosError::kNone)
      return Failed(e, "read");
    head.resize(got);
    if (std::string why = RecordSizeOf(head, &size); !why.empty()) {
      ReceptionWrite w;
      w.problem = path + " is no reception file: " + why + "; it is left as it is";
      return w;
    }
  }
  if (size < kReceptionVersion2Size && length > 0 && HasVersion2Fields(r)) {
    f.close();
    return UpgradeWithReception(disk, path, r, lock);
  }
  if (length == 0 && HasVersion2Fields(r)) size = kReceptionVersion2Size;
  ReceptionWrite w;
  if (DosError e = WriteAtEnd(f, length, size, r, &w.number); e != DosError::kNone) {
    // Nothing of a record that did not reach the disk whole stays behind.
    f.truncate(length);
    f.flush();
    f.close();
    return Failed(e, "write");
  }
  if (DosError e = f.close(); e != DosError::kNone) return Failed(e, "write");
  return w;
}

ReceptionWrite RewriteReceptions(platform::Disk& disk, const std::string& path,
                                 std::span<const ReceptionChange> changes) {
  platform::RunLock lock;
  if (ReceptionWrite w = LockReceptions(disk, path, lock, true); !w.ok()) return w;
  if (ReceptionWrite w = TidyAfterCrash(disk, path); !w.ok()) return w;
  std::string bytes;
  ReceptionFile file;
  if (ReceptionWrite w = ReadForRewrite(disk, path, &bytes, &file); !w.ok()) return w;
  ReceptionWrite w;
  std::vector<const ReceptionChange*> at(file.records.size() + 1, nullptr);
  for (const ReceptionChange& c : changes) {
    if (c.number < 1 || size_t(c.number) > file.records.size() ||
        file.records[size_t(c.number) - 1].bytes != c.expected) {
      w.problem = "reception " + std::to_string(c.number) + " of " + path +
                  " is not what it was when read (changed by another ORLX?); nothing written";
      return w;
    }
    at[size_t(c.number)] = &c;
  }
  platform::ReplacementFile out(disk);  // thrown away unless committed
  if (DosError e = out.open(path); e != DosError::kNone) return Failed(e, "write");
  std::string next(bytes.substr(0, file.recordSize));
  for (const StoredReception& s : file.records) {
    const ReceptionChange* c = at[size_t(s.number)];
    if (!c)
      next += s.bytes;
    else if (c->becomes)
      next += RecordOfSize(*c->becomes, file.recordSize, LaterFields(s.bytes, file.recordSize));
  }
  if (DosError e = out.write(next); e != DosError::kNone) return Failed(e, "write");
  if (DosError e = out.commit(&lock); e != DosError::kNone) {
    w = Failed(e, "write");
    w.journalLeft = platform::JournalLeft(disk, path);
  }
  return w;
}

ReceptionRead ReadReceptions(platform::Disk& disk, const std::string& path) {
  ReceptionRead r;
  r.error = platform::ReadSettledFile(disk, path, &r.bytes, &r.notAFile, &r.pending);
  if (r.error == DosError::kFileNotFound) {
    r.error = DosError::kNone;
    r.missing = true;
    return r;
  }
  if (r.error == DosError::kNone) r.notOurs = ReceptionReader(r.bytes).notOurs();
  return r;
}

}  // namespace logbook
