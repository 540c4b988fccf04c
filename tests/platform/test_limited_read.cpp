#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

#include "platform/disk.h"
#include "platform/limited_read.h"
#include "support/headless.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// A file up to the cap is read whole; one past it is refused with its
// length before it is read; a FIFO is read as its writer writes (the open
// waits for one), and one that goes on after the cap read only past it
// and refused without a length; a missing file fails; a folder, a device
// or a socket is refused unread, saying what it is. Nothing is left in
// bytes but a whole file.
TEST(LimitedRead, ReadsUpToTheCapAndRefusesMore) {
  TempDir dir;
  Disk disk;
  const std::string file = dir.file("a.txt"), fifo = dir.file("fifo");
  WriteFile(file, std::string(100000, 'x') + "end");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string written;  // a FIFO: what its writer writes
    size_t limit;
    DosError error;
    bool over;
    int64_t size;
    size_t bytes;
    std::string notAFile;
  } cases[] = {
      {file, "", 100003, DosError::kNone, false, -1, 100003, ""},
      {file, "", 100002, DosError::kNone, true, 100003, 0, ""},
      {fifo, "abc", 10, DosError::kNone, false, -1, 3, ""},
      {fifo, std::string(20, 'z'), 10, DosError::kNone, true, -1, 0, ""},
      {"/dev/zero", "", 10, DosError::kPathFileAccess, false, -1, 0,
       "a device, not a regular file"},
      {"/dev/null", "", 10, DosError::kPathFileAccess, false, -1, 0,
       "a device, not a regular file"},
      {dir.file("missing"), "", 10, DosError::kFileNotFound, false, -1, 0, ""},
      {dir.path, "", 10, DosError::kPathFileAccess, false, -1, 0, "a folder, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " at most " + std::to_string(c.limit));
    std::string bytes = "old";
    bool over = !c.over;
    int64_t size = 7;
    std::string notAFile = "old";
    // The writer comes after the read has begun: the open waits for it.
    std::thread writer;
    if (c.path == fifo)
      writer = std::thread([&] { std::ofstream(fifo, std::ios::binary) << c.written; });
    EXPECT_EQ(ReadFileAtMost(disk, c.path, c.limit, &bytes, &over, &size, &notAFile), c.error);
    if (writer.joinable()) writer.join();
    EXPECT_EQ(over, c.over);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(bytes.size(), c.bytes);
    EXPECT_EQ(notAFile, c.notAFile);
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
    std::string notAFile;
    disk.armFaults({{op, 1, DiskFault::kDeviceIo}});
    EXPECT_EQ(ReadFileAtMost(disk, file, 100, &bytes, &over, &size, &notAFile),
              DosError::kDeviceIo);
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(over);
  }
}

}  // namespace
}  // namespace platform
