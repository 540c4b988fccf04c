/*
 * Runs ReplacementFile on files in a scratch directory and checks that a failed or abandoned
 * rewrite leaves the old target as it was. The usual path is open, any number of writes, then
 * commit; until the commit the target keeps its old bytes and a neighbour named with ".new" is the
 * temporary. The Replacement fixture supplies both paths, and the tests vary permission bits,
 * leftovers and failures around that path. The last test takes openInPlace instead, for a
 * directory that accepts no new file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dos_file.h"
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

struct Replacement : ::testing::Test {
  void TearDown() override { SetMode(dir.path, 0755); }  // so that the scratch directory goes
  // The target with its contents and mode, as a check that it is untouched.
  void expectTarget(const std::string& bytes, int mode) {
    EXPECT_EQ(ReadFile(target), bytes);
    EXPECT_EQ(Mode(target), fs::perms(mode));
  }
  // Must stay ahead of target and temp: members are initialized in declaration order, and target
  // calls dir.file while temp is built from target.
  TempDir dir;
  std::string target = dir.file("ORLX.TXT"), temp = target + ".new";
};

}  // namespace

// Root may write whatever the bits say; the refusal must not depend on who runs it.
TEST_F(Replacement, ReadOnlyTargetOrDirectoryIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    bool target;
    // Octal modes: 0466 gives the owner read alone, though group and others may write. The row
    // without a target never uses its targetMode of 0.
    int targetMode, dirMode;
  } cases[] = {{"read-only target", true, 0444, 0755},
               {"target writable by others only", true, 0466, 0755},
               {"read-only directory", true, 0644, 0555},
               {"read-only directory, no target", false, 0, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(target);
    if (c.target) {
      WriteFile(target, "old");
      SetMode(target, c.targetMode);
    }
    SetMode(dir.path, c.dirMode);
    ReplacementFile f;
    DosError e = f.open(target);
    EXPECT_EQ(e, DosError::kPermissionDenied);
    EXPECT_STREQ(DosErrorText(e), "Permission denied");
    // After a refused open the object must go on failing, so a caller that misses the first error
    // still cannot commit.
    EXPECT_NE(f.write("new"), DosError::kNone);
    EXPECT_NE(f.commit(), DosError::kNone);
    EXPECT_FALSE(fs::exists(temp));
    if (c.target)
      expectTarget("old", c.targetMode);
    else
      EXPECT_FALSE(fs::exists(target));
    // The next row removes and creates the target, which an ordinary user can do only in a
    // writable directory.
    SetMode(dir.path, 0755);
  }
}

TEST_F(Replacement, ReplacesTheWholeFileAndKeepsItsMode) {
  for (int mode : {0600, 0640, 0751}) {
    // Longer than the nine new bytes, so a tail left from the old contents would show in the
    // comparison.
    WriteFile(target, "old contents, longer than the new");
    SetMode(target, mode);
    ReplacementFile f;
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
  ReplacementFile f;
  ASSERT_EQ(f.open(target), DosError::kNone);
  // A commit with no write before it is valid and yields an empty file.
  ASSERT_EQ(f.commit(), DosError::kNone);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(ReadFile(target), "");
}

TEST_F(Replacement, LeftoverTemporaryIsNoObstacle) {
  WriteFile(target, "old");
  SetMode(target, 0640);
  // Modes 0444 and 0000 deny the owner writing, so an ordinary user could not simply reopen such a
  // leftover; its directory still allows removing it.
  for (int leftoverMode : {0644, 0444, 0000}) {
    WriteFile(temp, "half-written by a run that ended");
    SetMode(temp, leftoverMode);
    ReplacementFile f;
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
    ReplacementFile f;
    ASSERT_EQ(f.open(target), DosError::kNone);
    // The 4096 bytes below exceed this limit of 1000, so the write cannot complete. The limit
    // lasts to the end of the block and so still covers the commit.
    DiskFullAfter limit(1000);
    DosError e = f.write(std::string(4096, 'x'));
    EXPECT_EQ(e, DosError::kDiskFull);
    EXPECT_STREQ(DosErrorText(e), "Disk full");
    EXPECT_FALSE(fs::exists(temp));  // gone at once, not only when f goes
    EXPECT_NE(f.commit(), DosError::kNone);
  }
  expectTarget("old", 0640);
  {
    // The block ends f's life before the checks that follow, so they see what its destructor
    // leaves behind.
    ReplacementFile f;  // abandoned without a commit
    ASSERT_EQ(f.open(target), DosError::kNone);
    ASSERT_EQ(f.write("new"), DosError::kNone);
  }
  expectTarget("old", 0640);
  EXPECT_FALSE(fs::exists(temp));

  // Something other than a file by the temporary's name is not removed.
  fs::create_directory(temp);
  {
    ReplacementFile f;
    EXPECT_NE(f.open(target), DosError::kNone);
  }
  EXPECT_TRUE(fs::is_directory(temp));
  expectTarget("old", 0640);
  fs::remove(temp);

  // The rename fails: a directory that is not empty took the target's place.
  {
    ReplacementFile f;
    ASSERT_EQ(f.open(target), DosError::kNone);
    ASSERT_EQ(f.write("new"), DosError::kNone);
    // Swapped after open and write have succeeded, which leaves commit as the step that meets the
    // obstacle.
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
  ReplacementFile f;
  // The first test shows open refusing a directory of this same mode; success here means no
  // temporary was needed.
  ASSERT_EQ(f.openInPlace(target), DosError::kNone);
  ASSERT_EQ(f.write("new"), DosError::kNone);
  ASSERT_EQ(f.commit(), DosError::kNone);
  expectTarget("new", 0640);
  EXPECT_FALSE(fs::exists(temp));

  SetMode(target, 0444);
  // Reuses f after its commit: a finished object can be asked to open again.
  EXPECT_EQ(f.openInPlace(target), DosError::kPermissionDenied);
  expectTarget("new", 0444);

  // With the directory writable again, the refusal below comes from the missing target and not
  // from the directory's mode.
  SetMode(dir.path, 0755);
  fs::remove(target);
  EXPECT_NE(f.openInPlace(target), DosError::kNone);
  EXPECT_FALSE(fs::exists(target));
}
