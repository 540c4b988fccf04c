#include <gtest/gtest.h>

#include "platform/dos_file.h"
#include "platform/run_lock.h"
#include "support/headless.h"

using platform::RunLock;
using testing_support::TempDir;

TEST(RunLock, OneHolderPerDirectoryUntilItLetsGo) {
  TempDir dir, other;
  RunLock first, second, elsewhere;
  ASSERT_EQ(first.take(dir.path), RunLock::Result::kTaken);
  EXPECT_EQ(second.take(dir.path), RunLock::Result::kHeld);
  EXPECT_EQ(elsewhere.take(other.path), RunLock::Result::kTaken);

  // A rewrite opens and closes the directory to flush it; the lock stays.
  platform::ReplacementFile f;
  ASSERT_EQ(f.open(dir.file("ORLX.LOG")), platform::DosError::kNone);
  ASSERT_EQ(f.commit(), platform::DosError::kNone);
  EXPECT_EQ(second.take(dir.path), RunLock::Result::kHeld);

  first.release();
  EXPECT_EQ(second.take(dir.path), RunLock::Result::kTaken);
  EXPECT_EQ(first.take(dir.path), RunLock::Result::kHeld);
}

TEST(RunLock, ADirectoryThatCannotBeOpenedIsNoObstacle) {
  TempDir dir;
  RunLock lock;
  EXPECT_EQ(lock.take(dir.file("missing")), RunLock::Result::kUnavailable);
}
