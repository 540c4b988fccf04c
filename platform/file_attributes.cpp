#include "platform/file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace platform {

namespace {

constexpr std::string_view kAccessAcl = "system.posix_acl_access";
constexpr std::string_view kUserPrefix = "user.";
constexpr std::string_view kOwnPrefix = "user.orlx.";

bool Copied(std::string_view name) {
  if (name == kAccessAcl) return true;
  return name.starts_with(kUserPrefix) && !name.starts_with(kOwnPrefix);
}

// The names of the file's attributes, each ended by a NUL; empty on a file
// system without them. False when they cannot be listed.
bool Names(const std::string& path, std::vector<char>* names) {
  for (;;) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names->resize(size_t(size));
    if (size == 0) return true;
    const ssize_t got = ::listxattr(path.c_str(), names->data(), names->size());
    if (got >= 0) {
      names->resize(size_t(got));
      return true;
    }
    if (errno != ERANGE) return false;  // ERANGE: one was added meanwhile
  }
}

// The value of one attribute; false when it cannot be read (one removed
// meanwhile reads as nothing to copy, with *gone).
bool Value(const std::string& path, const char* name, std::vector<char>* value, bool* gone) {
  *gone = false;
  for (;;) {
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 0) {
      *gone = errno == ENODATA;
      return *gone;
    }
    value->resize(size_t(size));
    const ssize_t got = ::getxattr(path.c_str(), name, value->data(), value->size());
    if (got >= 0) {
      value->resize(size_t(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

bool CopyUserAttributes(const std::string& fromPath, int toFd) {
  std::vector<char> names;
  if (!Names(fromPath, &names)) return false;
  std::vector<char> value;
  for (size_t at = 0; at < names.size();) {
    const char* name = names.data() + at;
    const std::string_view n(name);
    at += n.size() + 1;
    if (!Copied(n)) continue;
    bool gone = false;
    if (!Value(fromPath, name, &value, &gone)) return false;
    if (gone) continue;
    if (::fsetxattr(toFd, name, value.data(), value.size(), 0) != 0) return false;
  }
  return true;
}

}  // namespace platform
