/*
 * Wraps chdir and turns errno into words; *why is written only on failure.
 */
#include "platform/working_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool EnterFolder(const std::string& dir, std::string* why) {
  if (::chdir(dir.c_str()) == 0) return true;
  *why = std::strerror(errno);
  return false;
}

}  // namespace platform
