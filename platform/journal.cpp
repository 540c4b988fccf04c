#include "platform/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_calls.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

constexpr char kMagic[8] = {'O', 'R', 'L', 'X', 'J', 'N', 'L', '2'};
// The journal of earlier versions: a 40-byte header and the new content
// only, so nothing to tell the file it was made for by.
constexpr char kOldMagic[8] = {'O', 'R', 'L', 'X', 'J', 'N', 'L', '1'};
constexpr int64_t kOldHeader = 40;
constexpr char kMarkName[] = "user.orlx.journal";
constexpr uint64_t kFnvStart = 14695981039346656037ull;
constexpr size_t kChunk = size_t(1) << 16;
// The waits for the reader lock, in tries 10 ms apart: a writer waits out
// the reads of queries, a query the copy of a rewrite.
constexpr int kWriterTries = 500;
constexpr int kReaderTries = 200;

struct Header {
  char magic[8];
  uint64_t device, inode, newLength, oldLength, newSum, oldSum;
};
constexpr int64_t kHeader = sizeof(Header);
static_assert(kHeader == 56);

uint64_t Fnv1a(uint64_t sum, const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    sum ^= static_cast<unsigned char>(p[i]);
    sum *= 1099511628211ull;
  }
  return sum;
}

void CloseFd(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

// Reads exactly n bytes at an offset; false on a failure or a short file.
bool ReadExactly(int fd, char* p, size_t n, int64_t offset) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, offset);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
    offset += r;
  }
  return true;
}

std::string JournalName(uint64_t device, uint64_t inode) {
  return "orlx-" + std::to_string(device) + "-" + std::to_string(inode) + ".journal";
}

// The user's state folder for ORLX, with a slash at the end, made (with
// its parents) when make is set; "" when there is no home to put it in.
std::string StateDirectory(bool make) {
  std::string base;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && x[0] == '/') {
    base = x;
  } else if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    base = std::string(h) + "/.local/state";
  } else {
    return "";
  }
  const std::string dir = base + "/orlx";
  if (make) {
    for (size_t at = 1; at <= dir.size(); ++at)
      if (at == dir.size() || dir[at] == '/') ::mkdir(dir.substr(0, at).c_str(), 0700);
  }
  return dir + "/";
}

// A folder prefix ("dir/" or "" for the current folder) as an absolute
// folder with a slash at the end: resolved where it can be, else put
// after the current folder.
std::string AbsoluteFolder(const std::string& prefix) {
  if (char* real = ::realpath(prefix.empty() ? "." : prefix.c_str(), nullptr)) {
    std::string r = real;
    std::free(real);
    return r == "/" ? r : r + "/";
  }
  if (!prefix.empty() && prefix[0] == '/') return prefix;
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return prefix;
  return std::string(cwd) + "/" + prefix;
}

std::string WithoutSlash(const std::string& folder) {
  return folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameNode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An absolute path of plain names: no empty, "." or ".." part on the way.
bool PlainAbsolute(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  for (size_t at = 1; at <= path.size();) {
    size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string_view part(path.data() + at, end - at);
    if (part.empty() || part == "." || part == "..") return false;
    at = end + 1;
  }
  return true;
}

// The folder is one the file is in: the folder that holds it as reached
// from path (links followed, target), or one that holds a hard link of it
// under the name it has here (another folder of a hard-linked file).
bool FolderOfTheFile(const std::string& folder, const std::string& path, const std::string& target,
                     const struct stat& file) {
  struct stat d, here, link;
  if (::stat(folder.c_str(), &d) != 0 || !S_ISDIR(d.st_mode)) return false;
  if (::stat(FolderOf(target).c_str(), &here) == 0 && SameNode(d, here)) return true;
  for (const std::string& name : {BaseName(target), BaseName(path)})
    if (::lstat((folder + "/" + name).c_str(), &link) == 0 && SameNode(link, file)) return true;
  return false;
}

// The folder is a state folder of this user's: the one this run uses, or
// a folder named orlx (no link), owned by this user, that nobody else may
// write into (the one of a run with another XDG_STATE_HOME).
bool OwnStateFolder(const std::string& folder) {
  struct stat d, state;
  if (::stat(folder.c_str(), &d) != 0 || !S_ISDIR(d.st_mode)) return false;
  const std::string own = StateDirectory(false);
  if (!own.empty() && ::stat(own.c_str(), &state) == 0 && SameNode(d, state)) return true;
  return BaseName(folder) == "orlx" && ::lstat(folder.c_str(), &d) == 0 && S_ISDIR(d.st_mode) &&
         d.st_uid == ::geteuid() && (d.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// ---- The pending mark ----

enum class Mark { kNone, kSet, kNotKept };

bool MarksNotKept(int e) {
  return e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS;
}

// The mark on the open file: kSet with the journal and the folder it
// names, kNone, or kNotKept where the file system keeps no marks (or this
// disk says so). Other failures to read it count as kNotKept: the journal
// is then looked for by its name.
Mark ReadMark(Disk& disk, int fd, std::string* journal, std::string* folder) {
  journal->clear();
  folder->clear();
  if (!disk.keepsAttributes()) return Mark::kNotKept;
  std::vector<char> value(2 * PATH_MAX + 2);
  const ssize_t n = ::fgetxattr(fd, kMarkName, value.data(), value.size());
  if (n < 0 && errno == ENODATA) return Mark::kNone;
  if (n < 0 && errno == ERANGE) return Mark::kSet;  // a mark, whose journal cannot be named
  if (n < 0) return Mark::kNotKept;
  const std::string v(value.data(), size_t(n));
  const size_t nul = v.find('\0');
  *journal = v.substr(0, nul);
  if (nul != std::string::npos) *folder = v.substr(nul + 1);
  return Mark::kSet;
}

// 0, or the errno; ENOTSUP where marks are not kept.
int SetMark(Disk& disk, int fd, const std::string& journal, const std::string& folder) {
  if (!disk.keepsAttributes()) return ENOTSUP;
  std::string v = journal;
  v += '\0';
  v += folder;
  return ::fsetxattr(fd, kMarkName, v.data(), v.size(), 0) == 0 ? 0 : errno;
}

// 0 when the file has no mark (any more), else the errno.
int RemoveMark(Disk& disk, int fd) {
  if (!disk.keepsAttributes()) return 0;
  if (::fremovexattr(fd, kMarkName) == 0 || errno == ENODATA || MarksNotKept(errno)) return 0;
  return errno;
}

// What the journal a mark names is to the file. The mark is data that
// anyone who may write the file can set (and a copy made with its
// attributes carries), so it counts only as far as it checks out.
enum class Named {
  kNothingOfIt,  // no journal of this file: another name, a path with an
                 // empty, "." or ".." part, or no regular file by its name
  kOutOfReach,   // its name, in a folder not known here as one of the
                 // file's or a state folder of this user's
  kItsJournal    // its name in one of those folders: a regular file there,
                 // or nothing
};

// Looks only at names (lstat, stat): nothing the mark names is opened.
Named WhatTheMarkNames(const std::string& journal, const std::string& path,
                       const std::string& target, const struct stat& file) {
  if (!PlainAbsolute(journal) ||
      BaseName(journal) != JournalName(uint64_t(file.st_dev), uint64_t(file.st_ino)))
    return Named::kNothingOfIt;
  const std::string folder = WithoutSlash(FolderOf(journal));
  if (!FolderOfTheFile(folder, path, target, file) && !OwnStateFolder(folder))
    return Named::kOutOfReach;
  struct stat st;
  if (::lstat(journal.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Named::kNothingOfIt;
  return Named::kItsJournal;
}

// The folder to start ORLX in to finish a marked file: the one the mark
// names when it is one of the file's folders, else the file's own.
std::string FinishingFolder(const std::string& markFolder, const std::string& path,
                            const std::string& target, const struct stat& file) {
  if ((markFolder == "/" || PlainAbsolute(markFolder)) &&
      FolderOfTheFile(markFolder, path, target, file))
    return markFolder;
  return WithoutSlash(AbsoluteFolder(FolderPrefix(target)));
}

// Opens a journal for reading, never through a link nor waiting on a FIFO:
// the descriptor of the regular file lstat saw under the name, else -1 with
// *error the errno, or 0 when the name holds no regular file.
int OpenJournal(const std::string& journal, int* error) {
  struct stat named, opened;
  *error = 0;
  if (::lstat(journal.c_str(), &named) != 0) {
    *error = errno;
    return -1;
  }
  if (!S_ISREG(named.st_mode)) return -1;
  const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || !SameNode(named, opened)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// ---- The reader lock ----

// Takes an open-file-description lock of the whole file (F_RDLCK shared,
// F_WRLCK for the writer), trying every 10 ms up to tries times: 0, EAGAIN
// when it is still held by another, 0 too where the system keeps no such
// locks (there is nothing to keep out then), else the errno.
int LockWithin(int fd, short type, int tries) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  for (int t = 0;; ++t) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
    const int e = errno;
    if (e == EINVAL || e == ENOLCK || e == ENOSYS) return 0;
    if (e != EAGAIN && e != EACCES && e != EINTR) return e;
    if (t + 1 >= tries) return EAGAIN;
    const struct timespec pause = {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
}

// ---- Looking at a journal ----

enum class Kind { kIncomplete, kOlder, kComplete };

// Sums n bytes of a file from an offset, 64 KiB at a time; false when they
// cannot all be read.
bool SumOf(int fd, int64_t offset, uint64_t n, uint64_t* sum) {
  std::vector<char> chunk(kChunk);
  uint64_t s = kFnvStart;
  for (uint64_t at = 0; at < n;) {
    const size_t want = size_t(std::min<uint64_t>(kChunk, n - at));
    if (!ReadExactly(fd, chunk.data(), want, offset + int64_t(at))) return false;
    s = Fnv1a(s, chunk.data(), want);
    at += want;
  }
  *sum = s;
  return true;
}

// Whether a header's lengths are what the journal's size bears out.
bool LengthsFit(const Header& h, int64_t size) {
  const uint64_t body = size < kHeader ? 0 : uint64_t(size - kHeader);
  return size >= kHeader && h.newLength <= body && h.oldLength == body - h.newLength;
}

// The header first, then the sums only when the lengths fit the size.
Kind Examine(int jfd, Header* h, bool sums) {
  struct stat st;
  if (::fstat(jfd, &st) != 0 || !S_ISREG(st.st_mode)) return Kind::kIncomplete;
  if (!ReadExactly(jfd, reinterpret_cast<char*>(h), sizeof *h, 0)) {
    // Shorter than this header: an older journal's is 40 bytes.
    char magic[8];
    return st.st_size >= kOldHeader && ReadExactly(jfd, magic, sizeof magic, 0) &&
                   std::memcmp(magic, kOldMagic, sizeof magic) == 0
               ? Kind::kOlder
               : Kind::kIncomplete;
  }
  if (std::memcmp(h->magic, kOldMagic, sizeof kOldMagic) == 0) {
    uint64_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(h) + 24, sizeof length);
    return length == uint64_t(st.st_size - kOldHeader) ? Kind::kOlder : Kind::kIncomplete;
  }
  if (std::memcmp(h->magic, kMagic, sizeof kMagic) != 0 || !LengthsFit(*h, st.st_size))
    return Kind::kIncomplete;
  if (!sums) return Kind::kComplete;
  uint64_t newSum = 0, oldSum = 0;
  if (!SumOf(jfd, kHeader, h->newLength, &newSum) ||
      !SumOf(jfd, kHeader + int64_t(h->newLength), h->oldLength, &oldSum))
    return Kind::kIncomplete;
  return newSum == h->newSum && oldSum == h->oldSum ? Kind::kComplete : Kind::kIncomplete;
}

// Every byte of the file is the new or the old content's byte at its
// place, and its length is one a copy passes through: what a copy cut
// short leaves, in whatever order its pages reached the disk.
bool FitsJournal(int fd, int jfd, const Header& h) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  const uint64_t length = uint64_t(st.st_size);
  if (length != h.newLength &&
      (length < h.oldLength || length > std::max(h.oldLength, h.newLength)))
    return false;
  std::vector<char> file(kChunk), fresh(kChunk), old(kChunk);
  const int64_t oldAt = kHeader + int64_t(h.newLength);
  for (uint64_t at = 0; at < length;) {
    const size_t n = size_t(std::min<uint64_t>(kChunk, length - at));
    const size_t inNew = size_t(std::min<uint64_t>(n, h.newLength > at ? h.newLength - at : 0));
    const size_t inOld = size_t(std::min<uint64_t>(n, h.oldLength > at ? h.oldLength - at : 0));
    if (!ReadExactly(fd, file.data(), n, int64_t(at)) ||
        !ReadExactly(jfd, fresh.data(), inNew, kHeader + int64_t(at)) ||
        !ReadExactly(jfd, old.data(), inOld, oldAt + int64_t(at)))
      return false;
    for (size_t i = 0; i < n; ++i)
      if (!(i < inNew && file[i] == fresh[i]) && !(i < inOld && file[i] == old[i])) return false;
    at += n;
  }
  return true;
}

// The file is byte for byte the n bytes of the journal from an offset.
bool SameAs(int fd, int jfd, int64_t offset, uint64_t n) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) != n) return false;
  std::vector<char> file(kChunk), journal(kChunk);
  for (uint64_t at = 0; at < n;) {
    const size_t want = size_t(std::min<uint64_t>(kChunk, n - at));
    if (!ReadExactly(fd, file.data(), want, int64_t(at)) ||
        !ReadExactly(jfd, journal.data(), want, offset + int64_t(at)) ||
        std::memcmp(file.data(), journal.data(), want) != 0)
      return false;
    at += want;
  }
  return true;
}

// The journal found by its name for the open file, beside the file at
// target or in the state folder, or "".
std::string JournalByName(const std::string& target, const struct stat& file) {
  const std::string name = JournalName(uint64_t(file.st_dev), uint64_t(file.st_ino));
  const std::string beside = FolderPrefix(target), state = StateDirectory(false);
  for (const std::string* dir : {&beside, &state}) {
    if (dir == &state && state.empty()) continue;
    struct stat st;
    if (::lstat((*dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return *dir + name;
  }
  return "";
}

// Reserves a length for the file without changing its length, so that a
// full disk fails before the file is touched; a file system that cannot
// has nothing to do.
DosError Reserve(Disk& disk, int fd, int64_t length) {
  if (int e = disk.fault(DiskOp::kWrite)) return DosErrorOfErrno(e);
  if (length <= 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0) return DosError::kNone;
  if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return DosError::kNone;
  return DosErrorOfErrno(errno);
}

// Copies n bytes of the journal from an offset over the file from its
// start.
DosError CopyFromJournal(Disk& disk, int jfd, int64_t offset, int fd, int64_t n) {
  std::vector<char> chunk(kChunk);
  for (int64_t at = 0; at < n;) {
    const size_t want = size_t(std::min<int64_t>(int64_t(kChunk), n - at));
    const ssize_t r = ::pread(jfd, chunk.data(), want, offset + at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? DosErrorOfErrno(errno) : DosError::kDeviceIo;
    if (DosError e = WriteAll(disk, fd, chunk.data(), size_t(r), at); e != DosError::kNone)
      return e;
    at += r;
  }
  return DosError::kNone;
}

// The new content over the file, behind the reader lock; the mark, when
// there is one, is removed once the file is whole on the disk.
DosError Apply(Disk& disk, const std::string& target, const struct stat& file, int jfd,
               const Header& h, bool marked) {
  int fd = ::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return DosErrorOfErrno(errno);
  struct stat st;
  DosError e = DosError::kNone;
  if (::fstat(fd, &st) != 0 || st.st_dev != file.st_dev || st.st_ino != file.st_ino)
    e = DosError::kPathFileAccess;
  if (e == DosError::kNone) {
    if (int locked = LockWithin(fd, F_WRLCK, kWriterTries)) e = DosErrorOfErrno(locked);
  }
  if (e == DosError::kNone) e = Reserve(disk, fd, int64_t(h.newLength));
  if (e == DosError::kNone) e = CopyFromJournal(disk, jfd, kHeader, fd, int64_t(h.newLength));
  if (e == DosError::kNone && ::ftruncate(fd, int64_t(h.newLength)) != 0)
    e = DosErrorOfErrno(errno);
  if (e == DosError::kNone) e = Flush(disk, fd);
  if (e == DosError::kNone && marked) {
    if (int removed = RemoveMark(disk, fd)) e = DosErrorOfErrno(removed);
    if (e == DosError::kNone) e = Flush(disk, fd);
  }
  ::close(fd);
  return e;
}

// A free name for a journal kept aside: JOURNAL.kept, else JOURNAL.2.kept
// and on.
std::string KeptName(const std::string& journal) {
  for (int n = 1;; ++n) {
    std::string name = journal;
    if (n > 1) name.append(".").append(std::to_string(n));
    name.append(".kept");
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0 || n >= 1000) return name;
  }
}

// Leaves the file as it is: its mark goes, then the journal (when it is
// this file's) takes a name no start picks up.
DosError KeepAside(Disk& disk, int fd, bool marked, const std::string& journal, bool rename,
                   std::string* kept) {
  *kept = journal;
  if (marked) {
    if (int e = RemoveMark(disk, fd)) return DosErrorOfErrno(e);
    if (DosError e = Flush(disk, fd); e != DosError::kNone) return e;
  }
  if (!rename) return DosError::kNone;
  *kept = KeptName(journal);
  if (int e = disk.fault(DiskOp::kRename)) return DosErrorOfErrno(e);
  if (::rename(journal.c_str(), kept->c_str()) != 0) return DosErrorOfErrno(errno);
  return SyncDirectoryOf(disk, *kept);
}

DosError DropJournal(Disk& disk, const std::string& journal) {
  if (DosError e = Remove(disk, journal); e != DosError::kNone) return e;
  return SyncDirectoryOf(disk, journal);
}

}  // namespace

// ---- The rewrite ----

DosError InPlaceRewrite::open(const std::string& path, uint64_t device, uint64_t inode) {
  abandon();
  written_ = 0;
  sum_ = kFnvStart;
  journalFailed_ = false;
  if (int e = disk_.fault(DiskOp::kOpen)) return DosErrorOfErrno(e);
  target_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (target_ < 0) return DosErrorOfErrno(errno);
  struct stat st;
  if (::fstat(target_, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_dev) != device ||
      uint64_t(st.st_ino) != inode) {
    CloseFd(&target_);
    return DosError::kPathFileAccess;
  }
  folder_ = WithoutSlash(AbsoluteFolder(FolderPrefix(path)));
  const std::string name = JournalName(device, inode);
  DosError e = DosError::kPermissionDenied;
  // Beside the file, else in the state folder, made only when needed.
  for (int place = 0; place < 2; ++place) {
    const std::string dir = place == 0 ? FolderPrefix(path) : StateDirectory(true);
    if (place == 1 && dir.empty()) break;
    journal_ = dir + name;
    if (int injected = disk_.fault(DiskOp::kOpen)) {
      e = DosErrorOfErrno(injected);
    } else {
      fd_ = ::open(journal_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
      e = fd_ >= 0 ? DosError::kNone : DosErrorOfErrno(errno);
    }
    if (!NoNewFile(e)) break;
  }
  if (e != DosError::kNone) {
    CloseFd(&target_);
    // No place anywhere: what the user sees is the folder's refusal.
    return NoNewFile(e) ? DosError::kPermissionDenied : e;
  }
  journalPath_ = AbsoluteFolder(FolderPrefix(journal_)) + name;
  return DosError::kNone;
}

DosError InPlaceRewrite::write(std::string_view bytes) {
  if (fd_ < 0) return DosError::kPathFileAccess;
  DosError e = ofJournal(WriteAll(disk_, fd_, bytes.data(), bytes.size(), kHeader + written_));
  if (e != DosError::kNone) return fail(e);
  written_ += int64_t(bytes.size());
  sum_ = Fnv1a(sum_, bytes.data(), bytes.size());
  return e;
}

// The old content after the new, both on the disk, then the header that
// makes them count, then its name in the folder.
DosError InPlaceRewrite::completeJournal() {
  struct stat st;
  if (::fstat(target_, &st) != 0) return DosErrorOfErrno(errno);
  Header h;
  std::memcpy(h.magic, kMagic, sizeof h.magic);
  h.device = uint64_t(st.st_dev);
  h.inode = uint64_t(st.st_ino);
  h.newLength = uint64_t(written_);
  h.oldLength = uint64_t(st.st_size);
  h.newSum = sum_;
  h.oldSum = kFnvStart;
  if (int e = disk_.fault(DiskOp::kRead)) return DosErrorOfErrno(e);
  std::vector<char> chunk(kChunk);
  for (int64_t at = 0; at < st.st_size;) {
    const size_t want = size_t(std::min<int64_t>(int64_t(kChunk), st.st_size - at));
    const ssize_t r = ::pread(target_, chunk.data(), want, at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return r < 0 ? DosErrorOfErrno(errno) : DosError::kDeviceIo;
    if (DosError e =
            ofJournal(WriteAll(disk_, fd_, chunk.data(), size_t(r), kHeader + written_ + at));
        e != DosError::kNone)
      return e;
    h.oldSum = Fnv1a(h.oldSum, chunk.data(), size_t(r));
    at += r;
  }
  if (DosError e = ofJournal(Flush(disk_, fd_)); e != DosError::kNone) return e;
  if (DosError e = ofJournal(WriteAll(disk_, fd_, reinterpret_cast<const char*>(&h), sizeof h, 0));
      e != DosError::kNone)
    return e;
  if (DosError e = ofJournal(Flush(disk_, fd_)); e != DosError::kNone) return e;
  return ofJournal(SyncDirectoryOf(disk_, journal_));
}

DosError InPlaceRewrite::ofJournal(DosError e) {
  if (e != DosError::kNone) journalFailed_ = true;
  return e;
}

// Readers kept out, room made, the mark on the file; then the copy.
DosError InPlaceRewrite::copyOver() {
  if (int e = LockWithin(target_, F_WRLCK, kWriterTries)) return DosErrorOfErrno(e);
  if (DosError e = Reserve(disk_, target_, written_); e != DosError::kNone) return e;
  const int marked = SetMark(disk_, target_, journalPath_, folder_);
  // Where no mark can be set (a file system without extended attributes,
  // or one that refuses them here) the journal is found by its name alone.
  if (marked != 0 && !MarksNotKept(marked) && marked != EPERM && marked != EACCES)
    return DosErrorOfErrno(marked);
  marked_ = marked == 0;
  if (marked_) {
    if (DosError e = Flush(disk_, target_); e != DosError::kNone) return e;
  }
  // From here on the journal is what the file becomes, however this ends.
  copying_ = true;
  if (DosError e = CopyFromJournal(disk_, fd_, kHeader, target_, written_); e != DosError::kNone)
    return e;
  if (::ftruncate(target_, written_) != 0) return DosErrorOfErrno(errno);
  if (DosError e = Flush(disk_, target_); e != DosError::kNone) return e;
  // The file is whole: the mark goes before the journal does.
  if (marked_) {
    if (int e = RemoveMark(disk_, target_)) return DosErrorOfErrno(e);
    if (DosError e = Flush(disk_, target_); e != DosError::kNone) return e;
    marked_ = false;
  }
  copying_ = false;
  return DosError::kNone;
}

DosError InPlaceRewrite::commit() {
  if (fd_ < 0 || target_ < 0) return DosError::kPathFileAccess;
  if (DosError e = completeJournal(); e != DosError::kNone) return fail(e);
  if (DosError e = copyOver(); e != DosError::kNone) return fail(e);
  CloseFd(&target_);  // lets readers in
  // A journal that cannot go would be looked at again at the next start,
  // over entries written after this: it is emptied (incomplete, thrown away
  // then) as far as the disk allows, and the failure ends the run before
  // any such entry.
  DosError e = ofJournal(Remove(disk_, journal_));
  if (e != DosError::kNone) {
    if (::ftruncate(fd_, 0) == 0) ::fsync(fd_);
    CloseFd(&fd_);
    return e;
  }
  CloseFd(&fd_);
  return ofJournal(SyncDirectoryOf(disk_, journal_));
}

DosError InPlaceRewrite::fail(DosError e) {
  abandon();
  return e;
}

void InPlaceRewrite::abandon() {
  // A mark that cannot be taken off must keep leading to its journal.
  bool keep = copying_;
  if (!keep && marked_ && target_ >= 0)
    keep = RemoveMark(disk_, target_) != 0 || Flush(disk_, target_) != DosError::kNone;
  if (fd_ >= 0 && !keep) {
    CloseFd(&fd_);
    Remove(disk_, journal_);
    SyncDirectoryOf(disk_, journal_);
  }
  CloseFd(&fd_);
  CloseFd(&target_);
  marked_ = copying_ = false;
}

// ---- After a crash ----

namespace {

// The numbers of a journal's name, orlx-DEVICE-INODE.journal; false for
// any other name.
bool JournalNumbers(const std::string& name, uint64_t* device, uint64_t* inode) {
  unsigned long long d = 0, i = 0;
  int end = 0;
  if (std::sscanf(name.c_str(), "orlx-%20llu-%20llu.journal%n", &d, &i, &end) != 2 ||
      size_t(end) != name.size() || name != JournalName(d, i))
    return false;
  *device = d;
  *inode = i;
  return true;
}

// Journals in the folder of target whose file is in that folder no more:
// a file saved over by a program that writes a new file and renames it in
// (an editor's save) after its rewrite in place was cut short leaves the
// journal of the old inode, which no start would look at again. Each
// (a regular file, on the folder's device) is kept aside under a name no
// start picks up, into *kept. A folder that cannot be read is left alone.
DosError KeepStraysAside(Disk& disk, const std::string& target, std::vector<std::string>* kept) {
  const std::string folder = FolderOf(target), prefix = FolderPrefix(target);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return DosError::kNone;
  struct stat here;
  std::vector<std::string> names, journals;
  if (::fstat(::dirfd(dir), &here) == 0) {
    while (const struct dirent* e = ::readdir(dir)) {
      uint64_t device = 0, inode = 0;
      const std::string name = e->d_name;
      if (JournalNumbers(name, &device, &inode)) {
        if (device == uint64_t(here.st_dev)) journals.push_back(name);
      } else if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
  }
  ::closedir(dir);
  if (journals.empty()) return DosError::kNone;
  // Which inodes the folder's names lead to (lstat: a link is no file here).
  std::vector<uint64_t> inodes;
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat((prefix + name).c_str(), &st) == 0 && st.st_dev == here.st_dev)
      inodes.push_back(uint64_t(st.st_ino));
  }
  std::sort(inodes.begin(), inodes.end());
  for (const std::string& name : journals) {
    uint64_t device = 0, inode = 0;
    JournalNumbers(name, &device, &inode);
    struct stat st;
    const std::string journal = prefix + name;
    if (std::binary_search(inodes.begin(), inodes.end(), inode) ||
        ::lstat(journal.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    const std::string aside = KeptName(journal);
    if (int e = disk.fault(DiskOp::kRename)) return DosErrorOfErrno(e);
    if (::rename(journal.c_str(), aside.c_str()) != 0) return DosErrorOfErrno(errno);
    if (DosError e = SyncDirectoryOf(disk, aside); e != DosError::kNone) return e;
    kept->push_back(aside);
  }
  return DosError::kNone;
}

// FinishJournal for the file's own journal, the strays of its folder apart.
DosError FinishOwnJournal(Disk& disk, const std::string& path, const std::string& target,
                          JournalOutcome* out) {
  int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return DosError::kNone;  // no file, or none that can be looked at
  struct RunEnd {
    int* fd;
    ~RunEnd() { CloseFd(fd); }
  } closeFile{&fd};
  struct stat file;
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return DosError::kNone;
  std::string journal, folder;
  const Mark mark = ReadMark(disk, fd, &journal, &folder);
  const bool marked = mark == Mark::kSet;
  if (marked) {
    const Named named = WhatTheMarkNames(journal, path, target, file);
    if (named == Named::kNothingOfIt) {
      out->found = JournalFound::kForeignMark;
      return DosError::kNone;
    }
    if (named == Named::kOutOfReach) {
      out->found = JournalFound::kUnreachable;
      out->journal = journal;
      out->folder = FinishingFolder(folder, path, target, file);
      out->outOfReach = true;
      return DosError::kNone;
    }
  } else {
    journal = JournalByName(target, file);
    if (journal.empty()) return DosError::kNone;
  }
  int error = 0;
  int jfd = OpenJournal(journal, &error);
  if (jfd < 0) {
    if (!marked) return error != 0 ? DosErrorOfErrno(error) : DosError::kNone;
    if (error == 0) {  // no regular file: nothing of this file's
      out->found = JournalFound::kForeignMark;
      return DosError::kNone;
    }
    out->found = JournalFound::kUnreachable;
    out->journal = journal;
    out->folder = FinishingFolder(folder, path, target, file);
    out->why = DosErrorOfErrno(error);
    return DosError::kNone;
  }
  struct RunEnd closeJournal {
    &jfd
  };
  Header h;
  const Kind kind = Examine(jfd, &h, true);
  const bool ours = kind == Kind::kComplete && h.device == uint64_t(file.st_dev) &&
                    h.inode == uint64_t(file.st_ino);
  if (ours) {
    if (mark == Mark::kNone) {
      // Never touched: the mark goes on before the first byte does.
      if (SameAs(fd, jfd, kHeader, h.newLength) ||
          SameAs(fd, jfd, kHeader + int64_t(h.newLength), h.oldLength)) {
        out->found = JournalFound::kDiscarded;
        return DropJournal(disk, journal);
      }
    } else if (FitsJournal(fd, jfd, h)) {
      if (DosError e = Apply(disk, target, file, jfd, h, marked); e != DosError::kNone) return e;
      out->found = JournalFound::kFinished;
      return DropJournal(disk, journal);
    }
  } else if (kind == Kind::kIncomplete && !marked) {
    // Cut off before the header made it count, so before the file was touched.
    out->found = JournalFound::kDiscarded;
    return DropJournal(disk, journal);
  }
  // Another file than the journal's, or a journal that cannot be trusted.
  // The journal keeps its place when it belongs to another file (a copy of
  // a marked file carries the mark along).
  const bool otherFile = kind == Kind::kComplete && !ours;
  out->found = JournalFound::kKeptAside;
  out->damaged = kind == Kind::kIncomplete;
  return KeepAside(disk, fd, marked, journal, !otherFile, &out->journal);
}

}  // namespace

DosError FinishJournal(Disk& disk, const std::string& path, JournalOutcome* out) {
  *out = JournalOutcome();
  const std::string target = FollowLinks(path);
  DosError e = FinishOwnJournal(disk, path, target, out);
  if (e == DosError::kNone && out->found != JournalFound::kUnreachable)
    e = KeepStraysAside(disk, target, &out->strays);
  return e;
}

bool JournalLeft(Disk& disk, const std::string& path) {
  const std::string target = FollowLinks(path);
  const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat file;
  std::string journal, folder;
  bool left = false;
  if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
    if (ReadMark(disk, fd, &journal, &folder) == Mark::kSet)
      left = WhatTheMarkNames(journal, path, target, file) != Named::kNothingOfIt;
    else
      left = !JournalByName(target, file).empty();
  }
  ::close(fd);
  return left;
}

DosError SettledFile::open(const std::string& path, std::string* notAFile,
                           PendingRewrite* pending) {
  close();
  *pending = PendingRewrite();
  int fd = -1;
  DosError e = OpenRegularFile(disk_, path, &fd, notAFile);
  if (e != DosError::kNone) return e;
  struct RunEnd {
    int* fd;
    ~RunEnd() { CloseFd(fd); }
  } closeFile{&fd};
  if (int locked = LockWithin(fd, F_RDLCK, kReaderTries)) {
    if (locked != EAGAIN) return DosErrorOfErrno(locked);
    pending->kind = PendingRewrite::Kind::kRunning;
    return DosError::kNone;
  }
  // The lock is had: no rewrite is copying now. A mark says one was cut
  // short.
  std::string journal, folder;
  const Mark mark = ReadMark(disk_, fd, &journal, &folder);
  struct stat file;
  const std::string target = mark == Mark::kNone ? std::string() : FollowLinks(path);
  if (mark == Mark::kSet) {
    // A mark that names no journal of this file says nothing of it.
    if (::fstat(fd, &file) != 0) return DosErrorOfErrno(errno);
    if (WhatTheMarkNames(journal, path, target, file) != Named::kNothingOfIt) {
      pending->kind = PendingRewrite::Kind::kCutShort;
      pending->folder = FinishingFolder(folder, path, target, file);
      return DosError::kNone;
    }
  }
  if (mark == Mark::kNotKept) {
    // Without marks, a journal whose header and size fit may be one whose
    // copy was cut short: the next start tells.
    if (::fstat(fd, &file) != 0) return DosErrorOfErrno(errno);
    journal = JournalByName(target, file);
    int error = 0;
    int jfd = journal.empty() ? -1 : OpenJournal(journal, &error);
    if (jfd >= 0) {
      Header h;
      const Kind kind = Examine(jfd, &h, false);
      ::close(jfd);
      if (kind != Kind::kIncomplete) {
        pending->kind = PendingRewrite::Kind::kCutShort;
        pending->folder = WithoutSlash(AbsoluteFolder(FolderPrefix(target)));
        return DosError::kNone;
      }
    }
  }
  length_ = ::fstat(fd, &file) == 0 ? int64_t(file.st_size) : 0;
  readBefore_ = false;
  std::swap(fd_, fd);
  return DosError::kNone;
}

int SettledFile::firstReadFault() {
  if (readBefore_) return 0;
  readBefore_ = true;
  return disk_.fault(DiskOp::kRead);
}

DosError SettledFile::read(char* to, size_t n, size_t* got) {
  *got = 0;
  if (int injected = firstReadFault()) return DosErrorOfErrno(injected);
  while (*got < n) {
    const ssize_t r = ::read(fd_, to + *got, n - *got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return DosErrorOfErrno(errno);
    if (r == 0) break;
    *got += size_t(r);
  }
  return DosError::kNone;
}

DosError SettledFile::readRest(std::string* bytes) {
  if (int injected = firstReadFault()) return DosErrorOfErrno(injected);
  if (int failed = ReadRest(fd_, bytes)) return DosErrorOfErrno(failed);
  return DosError::kNone;
}

void SettledFile::close() {
  CloseFd(&fd_);
  length_ = 0;
}

std::string PendingRewriteText(const std::string& path, const PendingRewrite& pending) {
  switch (pending.kind) {
    case PendingRewrite::Kind::kNone:
      break;
    case PendingRewrite::Kind::kRunning:
      return path + " is being rewritten";
    case PendingRewrite::Kind::kCutShort:
      return path + " is half-rewritten; finish it by starting ORLX in " + pending.folder;
  }
  return {};
}

DosError ReadSettledFile(Disk& disk, const std::string& path, std::string* bytes,
                         std::string* notAFile, PendingRewrite* pending) {
  bytes->clear();
  SettledFile file(disk);
  const DosError e = file.open(path, notAFile, pending);
  if (e != DosError::kNone || !file.isOpen()) return e;
  bytes->reserve(size_t(file.length()));
  if (const DosError failed = file.readRest(bytes); failed != DosError::kNone) {
    bytes->clear();
    return failed;
  }
  return DosError::kNone;
}

}  // namespace platform
