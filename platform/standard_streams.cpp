#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace platform {

namespace {

bool Open(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

// /dev/null on a closed descriptor: the lowest free number is taken, which
// is this one as every lower one is open.
void FillWithNull(int fd, int flags) {
  if (Open(fd)) return;
  const int got = ::open("/dev/null", flags | O_NOCTTY);
  if (got >= 0 && got != fd) {
    ::dup2(got, fd);
    ::close(got);
  }
}

}  // namespace

bool ReadyStandardStreams() {
  FillWithNull(STDIN_FILENO, O_RDONLY);
  const bool output = Open(STDOUT_FILENO);
  // Held by /dev/null too while the message about it is written, so that
  // standard error cannot take its number.
  if (!output) FillWithNull(STDOUT_FILENO, O_WRONLY);
  FillWithNull(STDERR_FILENO, O_WRONLY);
  return output;
}

void TreatFileSizeLimitAsFullDisk() {
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
