#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/disk.h"
#include "platform/journal.h"
#include "platform/random_file.h"
#include "platform/replacement_file.h"
#include "support/disk_full.h"
#include "support/headless.h"

using platform::DosError;
using platform::DosErrorText;
using platform::ReplacementFile;
using testing_support::DiskFullAfter;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

fs::perms Mode(const std::string& path) {
  return fs::status(path).permissions() & fs::perms::all;
}
void SetMode(const std::string& path, int mode) {
  fs::permissions(path, fs::perms(mode));
}

// Files ending in ".journal" in a folder.
int Journals(const std::string& dir) {
  int n = 0;
  if (fs::is_directory(dir))
    for (const auto& f : fs::directory_iterator(dir)) n += f.path().extension() == ".journal";
  return n;
}

ino_t Inode(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

struct Replacement : ::testing::Test {
  // The journals of a folder that takes no new file go to the state folder.
  void SetUp() override { ::setenv("XDG_STATE_HOME", stateHome.path.c_str(), 1); }
  void TearDown() override {
    SetMode(dir.path, 0755);  // so that the scratch directory goes
    ::unsetenv("XDG_STATE_HOME");
  }
  // The target with its contents and mode, as a check that it is untouched.
  void expectTarget(const std::string& bytes, int mode) {
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_EQ(Mode(target), fs::perms(mode));
  }
  platform::Disk disk;  // fails only where a test arms it
  TempDir dir, stateHome;
  std::string target = dir.file("ORLX.TXT"), temp = target + ".new";
  std::string state = stateHome.file("orlx");
};

}  // namespace

// Root may write whatever the bits say; the refusal must not depend on who runs it.
TEST_F(Replacement, ReadOnlyTargetOrDirectoryIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    bool target;
    int targetMode, dirMode;
  } cases[] = {{"read-only target", true, 0444, 0755},
               {"target writable by others only", true, 0466, 0755},
               {"read-only directory, no target", false, 0, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(target);
    if (c.target) {
      WriteFile(target, "old");
      SetMode(target, c.targetMode);
    }
    SetMode(dir.path, c.dirMode);
    ReplacementFile f(disk);
    DosError e = f.open(target);
    EXPECT_EQ(e, DosError::kPermissionDenied);
    EXPECT_STREQ(DosErrorText(e), "Permission denied");
    EXPECT_NE(f.write("new"), DosError::kNone);
    EXPECT_NE(f.commit(), DosError::kNone);
    EXPECT_FALSE(fs::exists(temp));
    if (c.target)
      expectTarget("old", c.targetMode);
    else
      EXPECT_FALSE(fs::exists(target));
    SetMode(dir.path, 0755);
  }
}

TEST_F(Replacement, ReplacesTheWholeFileAndKeepsItsMode) {
  for (int mode : {0600, 0640, 0751}) {
    WriteFile(target, "old contents, longer than the new");
    SetMode(target, mode);
    ReplacementFile f(disk);
    ASSERT_EQ(f.open(target), DosError::kNone);
    EXPECT_EQ(ReadFile(target), "old contents, longer than the new");  // untouched until commit
    ASSERT_EQ(f.write("new "), DosError::kNone);
    ASSERT_EQ(f.write("bytes"), DosError::kNone);
    ASSERT_EQ(f.commit(), DosError::kNone);
    expectTarget("new bytes", mode);
    EXPECT_FALSE(fs::exists(temp));
  }
  // A missing target is created.
  fs::remove(target);
  ReplacementFile f(disk);
  ASSERT_EQ(f.open(target), DosError::kNone);
  ASSERT_EQ(f.commit(), DosError::kNone);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(ReadFile(target), "");
}

TEST_F(Replacement, LeftoverTemporaryIsNoObstacle) {
  WriteFile(target, "old");
  SetMode(target, 0640);
  for (int leftoverMode : {0644, 0444, 0000}) {
    WriteFile(temp, "half-written by a run that ended");
    SetMode(temp, leftoverMode);
    ReplacementFile f(disk);
    ASSERT_EQ(f.open(target), DosError::kNone) << leftoverMode;
    ASSERT_EQ(f.write("new"), DosError::kNone);
    ASSERT_EQ(f.commit(), DosError::kNone);
    expectTarget("new", 0640);  // the old file's mode, not the leftover's
    EXPECT_FALSE(fs::exists(temp));
  }
}

TEST_F(Replacement, FailureLeavesNoTemporaryAndTheOldFileWhole) {
  WriteFile(target, "old");
  SetMode(target, 0640);
  {
    ReplacementFile f(disk);
    ASSERT_EQ(f.open(target), DosError::kNone);
    DiskFullAfter limit(1000);
    DosError e = f.write(std::string(4096, 'x'));
    EXPECT_EQ(e, DosError::kDiskFull);
    EXPECT_STREQ(DosErrorText(e), "Disk full");
    EXPECT_FALSE(fs::exists(temp));  // gone at once, not only when f goes
    EXPECT_NE(f.commit(), DosError::kNone);
  }
  expectTarget("old", 0640);
  {
    ReplacementFile f(disk);  // abandoned without a commit
    ASSERT_EQ(f.open(target), DosError::kNone);
    ASSERT_EQ(f.write("new"), DosError::kNone);
  }
  expectTarget("old", 0640);
  EXPECT_FALSE(fs::exists(temp));

  // Something other than a file by the temporary's name is not removed.
  fs::create_directory(temp);
  {
    ReplacementFile f(disk);
    EXPECT_NE(f.open(target), DosError::kNone);
  }
  EXPECT_TRUE(fs::is_directory(temp));
  expectTarget("old", 0640);
  fs::remove(temp);

  // The rename fails: a directory that is not empty took the target's place.
  {
    ReplacementFile f(disk);
    ASSERT_EQ(f.open(target), DosError::kNone);
    ASSERT_EQ(f.write("new"), DosError::kNone);
    fs::remove(target);
    fs::create_directory(target);
    WriteFile(target + "/inside", "kept");
    EXPECT_NE(f.commit(), DosError::kNone);
  }
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(ReadFile(target + "/inside"), "kept");
}

TEST_F(Replacement, InPlaceRewritesAnExistingWritableFileOnly) {
  WriteFile(target, "old contents, longer than the new");
  SetMode(target, 0640);
  SetMode(dir.path, 0555);  // takes no new file
  ReplacementFile f(disk);
  ASSERT_EQ(f.openInPlace(target), DosError::kNone);
  ASSERT_EQ(f.write("new"), DosError::kNone);
  ASSERT_EQ(f.commit(), DosError::kNone);
  expectTarget("new", 0640);
  EXPECT_FALSE(fs::exists(temp));

  SetMode(target, 0444);
  EXPECT_EQ(f.openInPlace(target), DosError::kPermissionDenied);
  expectTarget("new", 0444);

  SetMode(dir.path, 0755);
  fs::remove(target);
  EXPECT_NE(f.openInPlace(target), DosError::kNone);
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(Replacement, ALinkedFileIsRewrittenWhereTheLinkLeadsAndTheLinkStays) {
  TempDir elsewhere;
  const std::string real = elsewhere.file("real.txt");
  WriteFile(real, "old");
  SetMode(real, 0640);
  fs::create_symlink(real, dir.file("hop"));  // a chain of two links, the last relative
  fs::create_symlink("hop", target);
  ReplacementFile f(disk);
  ASSERT_EQ(f.open(target), DosError::kNone);
  EXPECT_FALSE(f.journaled());
  ASSERT_EQ(f.write("new"), DosError::kNone);
  ASSERT_EQ(f.commit(), DosError::kNone);
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_EQ(ReadFile(real), "new");
  EXPECT_EQ(Mode(real), fs::perms(0640));
  EXPECT_FALSE(fs::exists(real + ".new"));
  EXPECT_FALSE(fs::exists(temp));
}

// Where a rename would change what the user has, the file is rewritten in
// place behind a journal: the same file (inode, links) with the new bytes,
// and no journal or temporary left.
TEST_F(Replacement, HardLinksAndAFolderThatTakesNoNewFileAreRewrittenInPlace) {
  const struct {
    const char* what;
    bool hardLink;
    int dirMode;
  } cases[] = {{"a second hard link", true, 0755},
               {"a read-only folder", false, 0555},
               {"a read-only folder and a second link", true, 0555}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetMode(dir.path, 0755);
    fs::remove(dir.file("other"));
    WriteFile(target, "old contents, longer than the new");
    SetMode(target, 0640);
    if (c.hardLink) fs::create_hard_link(target, dir.file("other"));
    const ino_t inode = Inode(target);
    SetMode(dir.path, c.dirMode);
    ReplacementFile f(disk);
    ASSERT_EQ(f.open(target), DosError::kNone);
    EXPECT_TRUE(f.journaled());
    ASSERT_EQ(f.write("new "), DosError::kNone);
    ASSERT_EQ(f.write("bytes"), DosError::kNone);
    EXPECT_EQ(ReadFile(target), "old contents, longer than the new");  // untouched until commit
    ASSERT_EQ(f.commit(), DosError::kNone);
    expectTarget("new bytes", 0640);
    EXPECT_EQ(Inode(target), inode);
    if (c.hardLink) {
      EXPECT_EQ(ReadFile(dir.file("other")), "new bytes");
    }
    EXPECT_EQ(Journals(dir.path) + Journals(state), 0);
    EXPECT_FALSE(fs::exists(temp));
  }
}

// Root rewriting a user's file: the new file is given the old owner and
// group, so the rename goes ahead and the user keeps the file.
TEST_F(Replacement, TheNewFileKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  WriteFile(target, "old");
  ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
  ReplacementFile f(disk);
  ASSERT_EQ(f.open(target), DosError::kNone);
  EXPECT_FALSE(f.journaled());
  ASSERT_EQ(f.write("new"), DosError::kNone);
  ASSERT_EQ(f.commit(), DosError::kNone);
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(ReadFile(target), "new");
}

// A copy from the journal cut off half-way leaves the journal; the next
// start finishes it. A journal that is not complete was cut off before the
// file was touched, and goes without changing it.
TEST_F(Replacement, TheNextStartFinishesACompleteJournalAndDropsAnIncompleteOne) {
  const std::string newBytes(5000, 'n');
  auto cutOffCopy = [&] {  // the content, the header, then the copy fails half-way
    WriteFile(target, std::string(6000, 'o'));
    fs::create_hard_link(target, dir.file("other"));
    ReplacementFile f(disk);
    ASSERT_EQ(f.open(target), DosError::kNone);
    ASSERT_TRUE(f.journaled());
    ASSERT_EQ(f.write(newBytes), DosError::kNone);
    // Writes of the commit: the old content to the journal, its header, the
    // reserve of the new length, then the copy.
    disk.armFaults({{platform::DiskOp::kWrite, 4, platform::DiskFault::kNoSpace}});
    EXPECT_EQ(f.commit(), DosError::kDiskFull);
    disk.disarmFaults();
    fs::remove(dir.file("other"));
  };
  cutOffCopy();
  EXPECT_NE(ReadFile(target), newBytes);
  ASSERT_TRUE(platform::JournalLeft(disk, target));
  ASSERT_EQ(Journals(dir.path), 1);
  std::string journal;
  for (const auto& j : fs::directory_iterator(dir.path))
    if (j.path().extension() == ".journal") journal = j.path();
  const std::string complete = ReadFile(journal);
  platform::JournalOutcome found;
  ASSERT_EQ(platform::FinishJournal(disk, target, &found), DosError::kNone);
  EXPECT_EQ(found.found, platform::JournalFound::kFinished);
  EXPECT_EQ(ReadFile(target), newBytes);
  EXPECT_FALSE(platform::JournalLeft(disk, target));
  EXPECT_EQ(Journals(dir.path), 0);
  ASSERT_EQ(platform::FinishJournal(disk, target, &found), DosError::kNone);
  EXPECT_EQ(found.found, platform::JournalFound::kNone);

  const struct {
    const char* what;
    std::string bytes;
  } incomplete[] = {
      {"cut off in the content", complete.substr(0, complete.size() - 1)},
      {"cut off in the header", complete.substr(0, 20)},
      {"header still zeros", std::string(40, '\0') + complete.substr(40)},
      {"a changed byte", complete.substr(0, 100) + 'x' + complete.substr(101)},
      {"longer than it says", complete + "n"},
  };
  for (const auto& c : incomplete) {
    SCOPED_TRACE(c.what);
    WriteFile(target, "old");
    WriteFile(journal, c.bytes);
    ASSERT_EQ(platform::FinishJournal(disk, target, &found), DosError::kNone);
    EXPECT_EQ(found.found, platform::JournalFound::kDiscarded);
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Journals(dir.path), 0);
  }
}

// A FIFO is never waited on, and neither it nor a device is taken for a log.
TEST_F(Replacement, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir.file("null"));
  for (const std::string& name : {target, dir.file("null")}) {
    SCOPED_TRACE(name);
    platform::RandomFile random(disk);
    EXPECT_EQ(random.open(name), DosError::kPathFileAccess);
    ReplacementFile f(disk);
    EXPECT_EQ(f.open(name), DosError::kPathFileAccess);
  }
}

TEST_F(Replacement, ALeftoverTemporaryIsRemovedBesideTheLinkTarget) {
  TempDir elsewhere;
  WriteFile(elsewhere.file("real"), "log");
  fs::create_symlink(elsewhere.file("real"), target);
  bool removed = true;
  ASSERT_EQ(platform::RemoveLeftover(disk, target, &removed), DosError::kNone);
  EXPECT_FALSE(removed);
  WriteFile(elsewhere.file("real.new"), "half");
  ASSERT_EQ(platform::RemoveLeftover(disk, target, &removed), DosError::kNone);
  EXPECT_TRUE(removed);
  EXPECT_FALSE(fs::exists(elsewhere.file("real.new")));
  EXPECT_EQ(ReadFile(elsewhere.file("real")), "log");
}
