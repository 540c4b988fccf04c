// Rewrites in place behind a journal cut short, and what the next start
// and a reader make of them: every state a cut-short copy leaves is
// finished, from whatever name of the file; whatever else is found (a hand
// edit, a restored file, a damaged or bogus journal) is left as it is.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/disk.h"
#include "platform/journal.h"
#include "platform/replacement_file.h"
#include "support/headless.h"

using platform::DosError;
using platform::JournalFound;
using platform::JournalOutcome;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

constexpr char kMark[] = "user.orlx.journal";

std::string MarkOf(const std::string& path) {
  char v[8192];
  const ssize_t n = ::getxattr(path.c_str(), kMark, v, sizeof v);
  return n < 0 ? "" : std::string(v, size_t(n));
}

void SetMarkOf(const std::string& path, const std::string& value) {
  ASSERT_EQ(::setxattr(path.c_str(), kMark, value.data(), value.size(), 0), 0);
}

// Writes bytes over a file where it is, as a copy does: the same inode,
// its mark kept.
void WriteInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  ASSERT_EQ(::ftruncate(fd, off_t(bytes.size())), 0);
  ::close(fd);
}

// Bytes this process has read so far, as the system counts them.
long long BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

std::string Pattern(char first, size_t n) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(first + i % 23);
  return s;
}

struct Journal : ::testing::Test {
  void SetUp() override { ::setenv("XDG_STATE_HOME", stateHome.path.c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

  // A rewrite of target (with a second link, so in place) from oldBytes to
  // newBytes, its copy failing half-way through its first write: the
  // journal and the mark are left. Returns the journal's path.
  std::string cutShort(const std::string& oldBytes, const std::string& newBytes) {
    WriteFile(target, oldBytes);
    if (!fs::exists(second)) fs::create_hard_link(target, second);
    platform::ReplacementFile f(disk);
    EXPECT_EQ(f.open(target), DosError::kNone);
    EXPECT_TRUE(f.journaled());
    EXPECT_EQ(f.write(newBytes), DosError::kNone);
    // Writes of the commit: the old content to the journal, its header, the
    // reserve of the new length, then the copy.
    disk.armFaults({{platform::DiskOp::kWrite, 4, platform::DiskFault::kNoSpace}});
    EXPECT_EQ(f.commit(), DosError::kDiskFull);
    disk.disarmFaults();
    return journalIn(dir.path);
  }
  // The one journal of a folder, or "".
  static std::string journalIn(const std::string& folder) {
    std::string found;
    if (fs::is_directory(folder))
      for (const auto& f : fs::directory_iterator(folder))
        if (f.path().extension() == ".journal") found = f.path();
    return found;
  }
  static int keptIn(const std::string& folder) {
    int n = 0;
    for (const auto& f : fs::directory_iterator(folder)) n += f.path().extension() == ".kept";
    return n;
  }
  JournalOutcome finish(const std::string& path) {
    JournalOutcome out;
    EXPECT_EQ(platform::FinishJournal(disk, path, &out), DosError::kNone);
    return out;
  }

  platform::Disk disk;
  TempDir dir, other, stateHome;
  std::string target = dir.file("ORLX.LOG"), second = other.file("ORLX.LOG");
};

}  // namespace

// Every state a copy passes through, k bytes of the new content over the
// old, before and after the final cut, also with pages that reached the
// disk out of order; with the mark and, on a disk that keeps none, by the
// journal's name. Growing and shrinking.
TEST_F(Journal, EveryStateOfACutShortCopyIsFinished) {
  const struct {
    const char* what;
    size_t oldLength, newLength;
    bool marks;
  } cases[] = {{"growing, marked", 130, 200, true},
               {"shrinking, marked", 200, 130, true},
               {"growing, no marks", 130, 200, false},
               {"shrinking, no marks", 200, 130, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.marks) disk.keepNoAttributes();
    const std::string oldBytes = Pattern('a', c.oldLength), newBytes = Pattern('A', c.newLength);
    const std::string journal = cutShort(oldBytes, newBytes);
    ASSERT_FALSE(journal.empty());
    const std::string journalBytes = ReadFile(journal), mark = MarkOf(target);
    EXPECT_EQ(mark.empty(), !c.marks);
    if (c.marks) {
      EXPECT_EQ(mark.substr(0, mark.find('\0')), fs::canonical(journal).string());
    }
    std::vector<std::string> states;
    for (size_t k = 0; k <= c.newLength; ++k) {
      std::string mixed = newBytes.substr(0, k);
      if (k < c.oldLength) mixed += oldBytes.substr(k);
      states.push_back(mixed);
    }
    states.push_back(newBytes);  // cut to the new length, mark still on
    // The second half of the pages on the disk, the first not yet.
    std::string outOfOrder = oldBytes;
    const size_t half = std::min(c.oldLength, c.newLength) / 2;
    outOfOrder.replace(half, c.newLength - half, newBytes.substr(half));
    states.push_back(outOfOrder);
    for (size_t k = 0; k < states.size(); ++k) {
      SCOPED_TRACE("state " + std::to_string(k));
      WriteInPlace(target, states[k]);
      WriteFile(journal, journalBytes);
      if (c.marks) SetMarkOf(target, mark);
      // Started from the other name, whose folder holds no journal.
      const JournalOutcome out = finish(c.marks ? second : target);
      EXPECT_EQ(out.found, JournalFound::kFinished);
      ASSERT_EQ(ReadFile(target), newBytes);
      EXPECT_EQ(MarkOf(target), "");
      EXPECT_FALSE(fs::exists(journal));
    }
    fs::remove(second);
  }
}

// A file that is not what a copy leaves is another file: it stays as it
// is, its mark goes, and the journal is kept under a name no start picks
// up. A file with no mark that is wholly the old content was never touched
// (the mark comes first): its journal just goes.
TEST_F(Journal, AFileThatDoesNotFitItsJournalIsLeftAsItIs) {
  const std::string oldBytes = Pattern('a', 198), newBytes = Pattern('A', 264);
  const std::string record = std::string(66, 'r');
  const struct {
    const char* what;
    std::string file;
    bool marked, marks;
    JournalFound found;
  } cases[] = {
      {"a record added by hand", newBytes.substr(0, 100) + oldBytes.substr(100) + record, true,
       true, JournalFound::kKeptAside},
      {"an older backup written over it", oldBytes.substr(0, 132), true, true,
       JournalFound::kKeptAside},
      {"a byte of its own", "X" + oldBytes.substr(1), true, true, JournalFound::kKeptAside},
      {"a new file of that inode, no mark", oldBytes + record, false, true,
       JournalFound::kKeptAside},
      {"a new file of that inode, the old content", oldBytes, false, true,
       JournalFound::kDiscarded},
      {"a hand edit, no marks kept", oldBytes + record, false, false, JournalFound::kKeptAside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.marks) disk.keepNoAttributes();
    const std::string journal = cutShort(oldBytes, newBytes);
    ASSERT_FALSE(journal.empty());
    WriteInPlace(target, c.file);
    if (!c.marked) ::removexattr(target.c_str(), kMark);
    const JournalOutcome out = finish(target);
    EXPECT_EQ(out.found, c.found);
    EXPECT_FALSE(out.damaged);
    EXPECT_EQ(ReadFile(target), c.file);
    EXPECT_EQ(MarkOf(target), "");
    EXPECT_FALSE(fs::exists(journal));
    if (c.found == JournalFound::kKeptAside) {
      EXPECT_EQ(out.journal, journal + ".kept");
      EXPECT_TRUE(fs::exists(journal + ".kept"));
    }
    EXPECT_EQ(finish(target).found, JournalFound::kNone);
    EXPECT_EQ(ReadFile(target), c.file);
    for (const auto& f : fs::directory_iterator(dir.path))
      if (f.path().extension() == ".kept") fs::remove(f.path());
    fs::remove(second);
  }
}

// A journal is judged by its header and size before its content is read: a
// damaged one beside a marked file is kept aside with the file untouched,
// and one with a length its size does not bear out is not read through,
// however big it is.
TEST_F(Journal, ADamagedOrBogusJournalIsJudgedByItsHeaderFirst) {
  const std::string oldBytes = Pattern('a', 198), newBytes = Pattern('A', 264);
  constexpr off_t kBig = off_t(64) << 20;
  const struct {
    const char* what;
    bool marked;
    bool huge;
    JournalFound found;
  } cases[] = {{"cut short by one byte, marked", true, false, JournalFound::kKeptAside},
               {"cut short by one byte, no mark", false, false, JournalFound::kDiscarded},
               {"a huge length in its header, marked", true, true, JournalFound::kKeptAside},
               {"a huge length in its header, no mark", false, true, JournalFound::kDiscarded}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string journal = cutShort(oldBytes, newBytes);
    ASSERT_FALSE(journal.empty());
    const std::string mixed = ReadFile(target);
    if (!c.marked) ::removexattr(target.c_str(), kMark);
    if (c.huge) {
      std::string header = ReadFile(journal).substr(0, 56);
      const uint64_t huge = uint64_t(1) << 62;
      header.replace(24, 8, reinterpret_cast<const char*>(&huge), 8);
      WriteFile(journal, header);
      fs::resize_file(journal, kBig);  // sparse: costs no disk
    } else {
      fs::resize_file(journal, fs::file_size(journal) - 1);
    }
    const long long before = BytesRead();
    const JournalOutcome out = finish(target);
    EXPECT_LT(BytesRead() - before, 1 << 20) << "bytes read";
    EXPECT_EQ(out.found, c.found);
    EXPECT_EQ(out.damaged, c.found == JournalFound::kKeptAside);
    EXPECT_EQ(ReadFile(target), mixed);
    EXPECT_EQ(MarkOf(target), "");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(keptIn(dir.path), c.found == JournalFound::kKeptAside ? 1 : 0);
    for (const auto& f : fs::directory_iterator(dir.path))
      if (f.path().extension() == ".kept") fs::remove(f.path());
    fs::remove(second);
  }
}

// A mark whose journal cannot be opened from here is said, with the folder
// to finish it from, and nothing is touched; a reader refuses a marked
// file, and one that a rewrite holds beyond its wait.
TEST_F(Journal, AMarkedFileIsNeverTakenForAWholeOne) {
  const std::string oldBytes = Pattern('a', 198), newBytes = Pattern('A', 264);
  const std::string journal = cutShort(oldBytes, newBytes);
  ASSERT_FALSE(journal.empty());
  const std::string mixed = ReadFile(target);
  ASSERT_NE(mixed, oldBytes);
  ASSERT_NE(mixed, newBytes);

  std::string bytes, notAFile;
  platform::PendingRewrite pending;
  ASSERT_EQ(platform::ReadSettledFile(disk, second, &bytes, &notAFile, &pending), DosError::kNone);
  EXPECT_EQ(pending.kind, platform::PendingRewrite::Kind::kCutShort);
  EXPECT_EQ(pending.folder, fs::canonical(dir.path).string());
  EXPECT_EQ(bytes, "");
  EXPECT_TRUE(platform::JournalLeft(disk, second));

  fs::rename(journal, stateHome.file("moved"));
  JournalOutcome out = finish(second);
  EXPECT_EQ(out.found, JournalFound::kUnreachable);
  EXPECT_EQ(out.folder, fs::canonical(dir.path).string());
  EXPECT_EQ(out.journal,
            fs::canonical(dir.path).string() + "/" + fs::path(journal).filename().string());
  EXPECT_EQ(out.why, DosError::kPathNotFound);
  EXPECT_EQ(ReadFile(target), mixed);
  EXPECT_NE(MarkOf(target), "");

  // Back in place, the other name finishes it, and a reader reads it whole.
  fs::rename(stateHome.file("moved"), journal);
  EXPECT_EQ(finish(second).found, JournalFound::kFinished);
  ASSERT_EQ(platform::ReadSettledFile(disk, second, &bytes, &notAFile, &pending), DosError::kNone);
  EXPECT_EQ(pending.kind, platform::PendingRewrite::Kind::kNone);
  EXPECT_EQ(bytes, newBytes);

  // A rewrite that holds the file: the reader waits, then says so.
  const int writer = ::open(target.c_str(), O_RDWR);
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(writer, F_OFD_SETLK, &fl), 0);
  ASSERT_EQ(platform::ReadSettledFile(disk, target, &bytes, &notAFile, &pending), DosError::kNone);
  EXPECT_EQ(pending.kind, platform::PendingRewrite::Kind::kRunning);
  EXPECT_EQ(bytes, "");
  ::close(writer);
}

// A disk too full for the new length fails at the reserve, before the
// file is touched: the old file, no journal, no mark.
TEST_F(Journal, AFullDiskFailsBeforeTheFileIsTouched) {
  const std::string oldBytes = Pattern('a', 198), newBytes = Pattern('A', 70000);
  WriteFile(target, oldBytes);
  fs::create_hard_link(target, second);
  platform::ReplacementFile f(disk);
  ASSERT_EQ(f.open(target), DosError::kNone);
  ASSERT_EQ(f.write(newBytes), DosError::kNone);
  disk.armFaults({{platform::DiskOp::kWrite, 3, platform::DiskFault::kNoSpace}});  // the reserve
  EXPECT_EQ(f.commit(), DosError::kDiskFull);
  EXPECT_EQ(f.failedFile("ORLX.LOG"), "ORLX.LOG");  // the log's own length did not fit
  EXPECT_EQ(ReadFile(target), oldBytes);
  EXPECT_EQ(MarkOf(target), "");
  EXPECT_EQ(journalIn(dir.path), "");
  EXPECT_FALSE(platform::JournalLeft(disk, target));

  // The journal itself does not fit: the failure names it.
  ASSERT_EQ(f.open(target), DosError::kNone);
  disk.armFaults({{platform::DiskOp::kWrite, 1, platform::DiskFault::kNoSpace}});
  EXPECT_EQ(f.write(newBytes), DosError::kDiskFull);
  const std::string failed = f.failedFile("ORLX.LOG");
  EXPECT_TRUE(failed.starts_with(dir.path + "/orlx-") && failed.ends_with(".journal")) << failed;
}

namespace {

// Every name under the folders with what it is, and the bytes of each
// regular file (FIFOs and links are not opened).
std::map<std::string, std::string> Snapshot(std::initializer_list<std::string> folders) {
  std::map<std::string, std::string> seen;
  for (const std::string& folder : folders)
    for (const auto& f : fs::recursive_directory_iterator(folder)) {
      const fs::file_status st = fs::symlink_status(f.path());
      std::string& what = seen[f.path().string()];
      what = std::to_string(int(st.type())) + ":";
      if (st.type() == fs::file_type::regular) what += ReadFile(f.path().string());
      if (st.type() == fs::file_type::symlink) what += fs::read_symlink(f.path()).string();
    }
  return seen;
}

std::string JournalNameOf(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return "orlx-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".journal";
}

}  // namespace

// A mark is data that anyone who may write the file can set: one that
// names anything but this file's journal in one of its folders or this
// user's state folder leaves every file as it was, the mark too, and
// neither the start nor a reader opens what it names (a FIFO there would
// hold them). The start goes on, a reader reads the file; a mark with the
// journal's name in any other folder refuses both, naming the file's own
// folder, not the one the mark names.
TEST_F(Journal, AMarkNamingAnythingButItsJournalTouchesNothing) {
  WriteFile(target, Pattern('a', 198));
  fs::create_hard_link(target, second);
  WriteFile(dir.file("ORLX.TXT"), "the export\r\n");
  WriteFile(dir.file("notes"), "another file");
  fs::create_directory(dir.file("sub"));
  TempDir elsewhere;
  const std::string home = fs::canonical(dir.path).string(), name = JournalNameOf(target);
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(elsewhere.file("fifo").c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string journal;
    std::string plant;  // "fifo", "link" or "file": made under the journal's name
    bool refused;
  } cases[] = {
      {"another file", home + "/notes", "", false},
      {"a folder", home + "/sub", "", false},
      {"the log itself", home + "/ORLX.LOG", "", false},
      {"the export", home + "/ORLX.TXT", "", false},
      {"the other link", fs::canonical(second).string(), "", false},
      {"a FIFO", home + "/fifo", "", false},
      {"a path with ..", home + "/sub/../" + name, "file", false},
      {"a relative path", name, "file", false},
      {"its name, a FIFO", home + "/" + name, "fifo", false},
      {"its name, a link to the export", home + "/" + name, "link", false},
      {"its name, another folder", elsewhere.path + "/" + name, "", true},
      {"its name, a FIFO in another folder", elsewhere.path + "/fifo/../" + name, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string planted = dir.file(name);
    if (c.plant == "fifo") {
      ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
    }
    if (c.plant == "link") fs::create_symlink(dir.file("ORLX.TXT"), planted);
    if (c.plant == "file") WriteFile(planted, "not a journal");
    const std::string mark = c.journal + std::string(1, '\0') + elsewhere.path;
    SetMarkOf(target, mark);
    const auto before = Snapshot({dir.path, other.path, elsewhere.path, stateHome.path});

    for (const std::string& from : {target, second}) {
      SCOPED_TRACE(from);
      const JournalOutcome out = finish(from);
      EXPECT_EQ(out.found, c.refused ? JournalFound::kUnreachable : JournalFound::kForeignMark);
      EXPECT_EQ(out.outOfReach, c.refused);
      if (c.refused) {
        EXPECT_EQ(out.folder, fs::canonical(fs::path(from).parent_path()).string());
      }
      std::string bytes, notAFile;
      platform::PendingRewrite pending;
      ASSERT_EQ(platform::ReadSettledFile(disk, from, &bytes, &notAFile, &pending),
                DosError::kNone);
      EXPECT_EQ(pending.kind, c.refused ? platform::PendingRewrite::Kind::kCutShort
                                        : platform::PendingRewrite::Kind::kNone);
      if (c.refused) {
        EXPECT_EQ(pending.folder, out.folder);
      }
      EXPECT_EQ(bytes, c.refused ? "" : Pattern('a', 198));
      EXPECT_EQ(platform::JournalLeft(disk, from), c.refused);
    }
    EXPECT_EQ(Snapshot({dir.path, other.path, elsewhere.path, stateHome.path}), before);
    EXPECT_EQ(MarkOf(target), mark);
    fs::remove(planted);
  }
}

// A file saved over by a program that writes a new file and renames it in
// (an editor's save) after its copy was cut short: the new file has
// neither the mark nor a journal of its name, so the old inode's journal
// would lie there for ever. The next start of any file of that folder
// keeps it aside, once, and says so; a journal whose file is still in the
// folder is no stray, whichever file of the folder is started.
TEST_F(Journal, AJournalWhoseFileWasSavedOverIsKeptAsideOnce) {
  const std::string journal = cutShort(Pattern('a', 198), Pattern('A', 264));
  ASSERT_FALSE(journal.empty());
  WriteFile(dir.file("ORLX.TXT"), "the export\r\n");
  JournalOutcome out = finish(dir.file("ORLX.TXT"));
  EXPECT_EQ(out.found, JournalFound::kNone);
  EXPECT_TRUE(out.strays.empty());
  EXPECT_TRUE(fs::exists(journal));

  // Saved over: the other link keeps the old inode, so the new file's is
  // another one.
  WriteFile(dir.file("saved"), "edited by hand");
  fs::rename(dir.file("saved"), target);
  out = finish(target);
  EXPECT_EQ(out.found, JournalFound::kNone);
  ASSERT_EQ(out.strays.size(), 1u);
  EXPECT_EQ(out.strays[0], journal + ".kept");
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_TRUE(fs::exists(journal + ".kept"));
  EXPECT_EQ(ReadFile(target), "edited by hand");
  EXPECT_TRUE(finish(target).strays.empty());
  EXPECT_TRUE(finish(dir.file("ORLX.TXT")).strays.empty());
}
