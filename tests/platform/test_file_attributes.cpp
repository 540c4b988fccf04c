#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/replacement_file.h"
#include "support/headless.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// An access ACL in the kernel's format, as setfacl writes it: owner rw,
// user 4321 r, owning group r, mask rw, others none. The mode's group bits
// are the mask (rw), though the owning group itself may only read.
std::string AccessAcl() {
  struct Entry {
    uint16_t tag, perm;
    uint32_t id;
  };
  const uint32_t version = 2;
  const Entry entries[] = {
      {0x01, 6, 0xffffffff},  // the owner
      {0x02, 4, 4321},        // a named user
      {0x04, 4, 0xffffffff},  // the owning group
      {0x10, 6, 0xffffffff},  // the mask
      {0x20, 0, 0xffffffff},  // others
  };
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return bytes;
}

// The attribute's value, or "(none)".
std::string Attribute(const std::string& path, const char* name) {
  char buf[256];
  const ssize_t n = getxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? "(none)" : std::string(buf, size_t(n));
}

bool Rewrite(platform::Disk& disk, const std::string& path, const std::string& bytes,
             bool* journaled) {
  platform::ReplacementFile f(disk);
  if (f.open(path) != platform::DosError::kNone) return false;
  *journaled = f.journaled();
  return f.write(bytes) == platform::DosError::kNone && f.commit() == platform::DosError::kNone;
}

}  // namespace

// A rewrite by rename gives the new file the old one's ACL and user
// attributes, so the mode bits, the owning group's rights and the marks a
// user set all stay; the program's own user.orlx.* marks do not go over.
TEST(ReplacementFile, RenameKeepsTheAclAndUserAttributes) {
  TempDir dir;
  const std::string log = dir.file("ORLX.LOG");
  WriteFile(log, "old");
  const std::string acl = AccessAcl();
  if (setxattr(log.c_str(), "user.comment", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system of " << dir.path
                 << " takes no user attributes: " << std::strerror(errno);
  if (setxattr(log.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system of " << dir.path << " takes no ACL: " << std::strerror(errno);
  ASSERT_EQ(setxattr(log.c_str(), "user.orlx.journal", "j", 1, 0), 0);
  struct stat before;
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  ASSERT_EQ(before.st_mode & 0777, 0660u) << "the group bits show the mask";

  platform::Disk disk;
  bool journaled = true;
  ASSERT_TRUE(Rewrite(disk, log, "new", &journaled));
  EXPECT_FALSE(journaled) << "a plain log is rewritten by rename";
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the name";
  EXPECT_EQ(ReadFile(log), "new");
  EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
  // The owning group still only reads: its entry came over with the ACL.
  EXPECT_EQ(Attribute(log, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(log, "user.comment"), "kept");
  EXPECT_EQ(Attribute(log, "user.orlx.journal"), "(none)");
}
