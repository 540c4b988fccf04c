#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/disk.h"
#include "platform/limited_read.h"
#include "support/headless.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// A file up to the cap is read whole; one past it is refused with its
// length before it is read, a device that goes on after the cap read only
// past it and refused without one; a missing file and a folder fail as
// the whole-file read does. Nothing is left in bytes but a whole file.
TEST(LimitedRead, ReadsUpToTheCapAndRefusesMore) {
  TempDir dir;
  Disk disk;
  const std::string file = dir.file("a.txt");
  WriteFile(file, std::string(100000, 'x') + "end");
  const struct {
    std::string path;
    size_t limit;
    DosError error;
    bool over;
    int64_t size;
    size_t bytes;
  } cases[] = {
      {file, 100003, DosError::kNone, false, -1, 100003},
      {file, 100002, DosError::kNone, true, 100003, 0},
      {"/dev/zero", 10, DosError::kNone, true, -1, 0},
      {"/dev/null", 10, DosError::kNone, false, -1, 0},
      {dir.file("missing"), 10, DosError::kFileNotFound, false, -1, 0},
      {dir.path, 10, DosError::kPathFileAccess, false, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.limit));
    std::string bytes = "old";
    bool over = !c.over;
    int64_t size = 7;
    EXPECT_EQ(ReadFileAtMost(disk, c.path, c.limit, &bytes, &over, &size), c.error);
    EXPECT_EQ(over, c.over);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(bytes.size(), c.bytes);
  }
}

// A failing disk fails the read, and nothing read is kept.
TEST(LimitedRead, AFailingDiskLeavesNothingRead) {
  TempDir dir;
  Disk disk;
  const std::string file = dir.file("a.txt");
  WriteFile(file, "content");
  for (const DiskOp op : {DiskOp::kOpen, DiskOp::kRead}) {
    std::string bytes;
    bool over = true;
    int64_t size = 0;
    disk.armFaults({{op, 1, DiskFault::kDeviceIo}});
    EXPECT_EQ(ReadFileAtMost(disk, file, 100, &bytes, &over, &size), DosError::kDeviceIo);
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(over);
  }
}

}  // namespace
}  // namespace platform
