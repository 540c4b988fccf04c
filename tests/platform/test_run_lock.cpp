#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/replacement_file.h"
#include "platform/run_lock.h"
#include "support/headless.h"

using platform::RunLock;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

RunLock::Result Take(RunLock& lock, const std::string& path, bool create = true) {
  std::string why;
  platform::Disk disk;
  return lock.take(disk, path, create, &why);
}

}  // namespace

TEST(RunLock, OneHolderPerLogHoweverItsNameReachesIt) {
  TempDir a, b, other;
  const std::string log = a.file("ORLX.LOG");
  WriteFile(log, "");
  fs::create_symlink(log, b.file("ORLX.LOG"));             // a linked log
  fs::create_hard_link(log, b.file("HARD.LOG"));           // a second name
  fs::create_directory_symlink(a.path, b.file("folder"));  // a linked folder
  const std::string names[] = {log, b.file("ORLX.LOG"), b.file("HARD.LOG"),
                               b.file("folder/ORLX.LOG")};
  RunLock first, second, elsewhere;
  ASSERT_EQ(Take(first, log), RunLock::Result::kTaken);
  for (const std::string& name : names)
    EXPECT_EQ(Take(second, name), RunLock::Result::kHeld) << name;
  EXPECT_EQ(Take(elsewhere, other.file("ORLX.LOG")), RunLock::Result::kTaken);

  // A rewrite that renames a new log in hands the lock over to it: the name
  // leads to a locked file before and after. Without the hand-over the new
  // file would be free to take.
  fs::remove(b.file("HARD.LOG"));
  platform::Disk disk;
  platform::ReplacementFile f(disk);
  ASSERT_EQ(f.open(b.file("ORLX.LOG")), platform::DosError::kNone);
  ASSERT_FALSE(f.journaled());
  ASSERT_EQ(f.write("new"), platform::DosError::kNone);
  ASSERT_EQ(f.commit(&first), platform::DosError::kNone);
  EXPECT_EQ(ReadFile(log), "new");
  EXPECT_TRUE(fs::is_symlink(b.file("ORLX.LOG")));
  EXPECT_EQ(Take(second, b.file("ORLX.LOG")), RunLock::Result::kHeld);
  EXPECT_EQ(Take(second, log), RunLock::Result::kHeld);

  first.release();
  EXPECT_EQ(Take(second, b.file("ORLX.LOG")), RunLock::Result::kTaken);
  EXPECT_EQ(Take(first, log), RunLock::Result::kHeld);
}

TEST(RunLock, AMissingLogIsMadeOnlyWhenAsked) {
  TempDir dir, target;
  RunLock lock;
  EXPECT_EQ(Take(lock, dir.file("ORLX.LOG"), false), RunLock::Result::kMissing);
  EXPECT_FALSE(fs::exists(dir.file("ORLX.LOG")));
  EXPECT_FALSE(lock.held());
  ASSERT_EQ(Take(lock, dir.file("ORLX.LOG")), RunLock::Result::kTaken);
  EXPECT_EQ(ReadFile(dir.file("ORLX.LOG")), "");
  lock.release();
  // A dangling link: the log is made where it points.
  fs::create_symlink(target.file("ORLX.LOG"), dir.file("LINK.LOG"));
  ASSERT_EQ(Take(lock, dir.file("LINK.LOG")), RunLock::Result::kTaken);
  EXPECT_TRUE(fs::is_regular_file(target.file("ORLX.LOG")));
  EXPECT_TRUE(fs::is_symlink(dir.file("LINK.LOG")));
}

// Nothing is opened that could block (a FIFO without a writer) or swallow
// the entries (a device).
TEST(RunLock, ANameThatLeadsToNoRegularFileIsRefused) {
  TempDir dir;
  platform::Disk disk;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  fs::create_directory(dir.file("folder"));
  fs::create_symlink("/dev/null", dir.file("null"));
  const struct {
    std::string name;
    const char* kind;
  } cases[] = {
      {dir.file("fifo"), "FIFO"}, {dir.file("folder"), "folder"}, {dir.file("null"), "device"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool create : {true, false}) {
      RunLock lock;
      std::string why;
      EXPECT_EQ(lock.take(disk, c.name, create, &why), RunLock::Result::kNotAFile);
      EXPECT_NE(why.find(c.kind), std::string::npos) << why;
      EXPECT_FALSE(lock.held());
    }
  }
}

// Write and search permission without read (0333): the lock is on the log,
// not on the folder, so it is taken there and keeps a second run out.
TEST(RunLock, AFolderThatCannotBeReadIsNoObstacle) {
  TempDir dir;
  fs::permissions(dir.path, fs::perms(0333));
  RunLock first, second;
  EXPECT_EQ(Take(first, dir.file("ORLX.LOG")), RunLock::Result::kTaken);
  EXPECT_EQ(Take(second, dir.file("ORLX.LOG")), RunLock::Result::kHeld);
  fs::permissions(dir.path, fs::perms(0755));
}
