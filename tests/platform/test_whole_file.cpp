#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/disk.h"
#include "platform/whole_file.h"
#include "support/headless.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Both reads give the whole file, tell a missing one, and leave nothing in
// bytes after a failure; only ReadRegularFile refuses (and names) what is
// no regular file without waiting on it.
TEST(WholeFile, ReadsAWholeFileAndRefusesWhatIsNone) {
  TempDir dir;
  Disk disk;
  const std::string file = dir.file("a.txt"), fifo = dir.file("fifo");
  WriteFile(file, std::string(100000, 'x') + "end");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string bytes = "old", notAFile = "old";

  EXPECT_EQ(ReadWholeFile(disk, file, &bytes), DosError::kNone);
  EXPECT_EQ(bytes.size(), 100003u);
  EXPECT_EQ(ReadRegularFile(disk, file, &bytes, &notAFile), DosError::kNone);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "end");
  EXPECT_EQ(notAFile, "");

  const struct {
    std::string path, notAFile;
    DosError whole, regular;
  } refused[] = {
      {dir.file("missing"), "", DosError::kFileNotFound, DosError::kFileNotFound},
      {dir.path, "a folder, not a regular file", DosError::kPathFileAccess,
       DosError::kPathFileAccess},
      {fifo, "a FIFO, not a regular file", DosError::kNone, DosError::kPathFileAccess},
      {"/dev/null", "a device, not a regular file", DosError::kNone, DosError::kPathFileAccess},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.path);
    bytes = "old";
    EXPECT_EQ(ReadRegularFile(disk, r.path, &bytes, &notAFile), r.regular);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(notAFile, r.notAFile);
    if (r.path == fifo) continue;  // ReadWholeFile is for the program's own files
    bytes = "old";
    EXPECT_EQ(ReadWholeFile(disk, r.path, &bytes), r.whole);
    EXPECT_EQ(bytes, "");
  }
}

// A failing disk fails the read, and nothing read is kept.
TEST(WholeFile, AFailingDiskLeavesNothingRead) {
  TempDir dir;
  Disk disk;
  const std::string file = dir.file("a.txt");
  WriteFile(file, "content");
  for (const DiskOp op : {DiskOp::kOpen, DiskOp::kRead}) {
    std::string bytes, notAFile;
    disk.armFaults({{op, 1, DiskFault::kDeviceIo}});
    EXPECT_EQ(ReadWholeFile(disk, file, &bytes), DosError::kDeviceIo);
    EXPECT_EQ(bytes, "");
    disk.armFaults({{op, 1, DiskFault::kDeviceIo}});
    EXPECT_EQ(ReadRegularFile(disk, file, &bytes, &notAFile), DosError::kDeviceIo);
    EXPECT_EQ(bytes, "");
  }
}

}  // namespace
}  // namespace platform
