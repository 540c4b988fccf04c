#include "platform/clock_wait.h"

#include <unistd.h>

#include <ctime>

namespace platform {

namespace {

void EndWithSignal(int sig) {
  _exit(128 + sig);
}

// Takes sig for EndWithSignal unless it was ignored; the old action into old.
void TakeSignal(int sig, struct sigaction* old) {
  sigaction(sig, nullptr, old);
  if (old->sa_handler == SIG_IGN) return;
  struct sigaction a {};
  a.sa_handler = EndWithSignal;
  sigemptyset(&a.sa_mask);
  sigaction(sig, &a, nullptr);
}

}  // namespace

int64_t SystemUtcSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec);
}

void SleepUntilUtc(int64_t unixSeconds) {
  const timespec at{time_t(unixSeconds), 0};
  // EINTR (a signal that leaves the process running) returns to the caller.
  clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &at, nullptr);
}

bool OutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

EndOnInterrupt::EndOnInterrupt() {
  TakeSignal(SIGINT, &oldInt_);
  TakeSignal(SIGTERM, &oldTerm_);
}

EndOnInterrupt::~EndOnInterrupt() {
  sigaction(SIGINT, &oldInt_, nullptr);
  sigaction(SIGTERM, &oldTerm_, nullptr);
}

}  // namespace platform
