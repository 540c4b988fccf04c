#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace platform {

namespace {

// What each signal the program takes over does while the terminal is ours.
enum class SignalRole {
  kEnd,     // ends the program: the terminal put back, then the signal's default action
  kCrash,   // the same for a crash or an abort, taken over even when ignored before
  kIgnore,  // a write past the file size limit fails with EFBIG, like a full disk
  kResize,
  kSuspend,
  kContinue,
};
struct HandledSignal {
  int sig;
  SignalRole role;
};
constexpr HandledSignal kHandledSignals[] = {
    {SIGINT, SignalRole::kEnd},      {SIGTERM, SignalRole::kEnd},
    {SIGHUP, SignalRole::kEnd},      {SIGQUIT, SignalRole::kEnd},
    {SIGPIPE, SignalRole::kEnd},     {SIGALRM, SignalRole::kEnd},
    {SIGUSR1, SignalRole::kEnd},     {SIGUSR2, SignalRole::kEnd},
    {SIGVTALRM, SignalRole::kEnd},   {SIGXCPU, SignalRole::kEnd},
    {SIGABRT, SignalRole::kCrash},   {SIGSEGV, SignalRole::kCrash},
    {SIGBUS, SignalRole::kCrash},    {SIGFPE, SignalRole::kCrash},
    {SIGILL, SignalRole::kCrash},    {SIGSYS, SignalRole::kCrash},
    {SIGXFSZ, SignalRole::kIgnore},  {SIGWINCH, SignalRole::kResize},
    {SIGTSTP, SignalRole::kSuspend}, {SIGCONT, SignalRole::kContinue},
};

void CopyCut(char* to, size_t* len, std::string_view from) {
  *len = std::min(from.size(), TerminalSignals::kMaxSequence);
  from.copy(to, *len);
}

}  // namespace

std::atomic<TerminalSignals*> TerminalSignals::installed_{nullptr};
static_assert(std::atomic<TerminalSignals*>::is_always_lock_free &&
              std::atomic<int>::is_always_lock_free);

void WriteFully(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

bool TerminalSignals::saveTerminal(int fd) {
  if (tcgetattr(fd, &saved_) != 0) return false;
  fd_ = fd;
  running_ = saved_;
  return true;
}

bool TerminalSignals::openWakePipe() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  for (int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  return true;
}

void TerminalSignals::closeWakePipe() {
  close(wakeRead_);
  close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
}

void TerminalSignals::install() {
  static_assert(std::size(kHandledSignals) == kHandledCount);
  installed_ = this;
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    const HandledSignal& h = kHandledSignals[i];
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    switch (h.role) {
      case SignalRole::kEnd:
      case SignalRole::kCrash:
        sa.sa_handler = OnFatal;
        break;
      case SignalRole::kIgnore:
        sa.sa_handler = SIG_IGN;
        break;
      case SignalRole::kResize:
        sa.sa_handler = OnResize;
        break;
      case SignalRole::kSuspend:
        sa.sa_handler = OnSuspend;
        break;
      case SignalRole::kContinue:
        sa.sa_handler = OnContinue;
        break;
    }
    sigaction(h.sig, &sa, &oldActions_[i]);
    // An ending signal that was ignored when the program started (nohup)
    // stays ignored.
    if (h.role == SignalRole::kEnd && !(oldActions_[i].sa_flags & SA_SIGINFO) &&
        oldActions_[i].sa_handler == SIG_IGN)
      sigaction(h.sig, &oldActions_[i], nullptr);
  }
}

void TerminalSignals::uninstall() {
  for (size_t i = 0; i < std::size(kHandledSignals); ++i)
    sigaction(kHandledSignals[i].sig, &oldActions_[i], nullptr);
  installed_ = nullptr;
}

void TerminalSignals::setSequences(std::string_view restore, std::string_view resume) {
  CopyCut(restore_, &restoreLen_, restore);
  CopyCut(resume_, &resumeLen_, resume);
}

void TerminalSignals::saveRunningModes() {
  tcgetattr(fd_, &running_);
}

void TerminalSignals::arm() {
  breakIgnored_ = 0;
  resized_ = 0;
  resumed_ = 0;
  active_ = 1;
}

void TerminalSignals::restoreTerminal() {
  tcsetattr(fd_, TCSADRAIN, &saved_);
  active_ = 0;
}

bool TerminalSignals::takeResumed() {
  if (!resumed_) return false;
  resumed_ = 0;
  return true;
}

bool TerminalSignals::takeResized() {
  if (!resized_) return false;
  resized_ = 0;
  return true;
}

void TerminalSignals::wake() const {
  if (wakeWrite_ >= 0) {
    ssize_t ignored = write(wakeWrite_, "", 1);
    (void)ignored;
  }
}

void TerminalSignals::drainWake() const {
  char drain[64];
  while (read(wakeRead_, drain, sizeof drain) > 0) {
  }
}

void TerminalSignals::restoreFromSignal() {
  if (!active_) return;
  WriteFully(STDOUT_FILENO, restore_, restoreLen_);
  tcsetattr(fd_, TCSADRAIN, &saved_);
}

// Puts the terminal back, then lets the signal do what it does by default:
// end the program (with a core dump where that is the default). A fault
// raised again here ends the program before the faulting code runs again.
void TerminalSignals::OnFatal(int sig) {
  TerminalSignals* s = installed_;
  if (s) {
    if (sig == SIGINT && s->breakIgnored_) return;
    s->restoreFromSignal();
    s->active_ = 0;
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void TerminalSignals::OnResize(int) {
  int e = errno;
  if (TerminalSignals* s = installed_) {
    s->resized_ = 1;
    s->wake();
  }
  errno = e;
}

void TerminalSignals::OnSuspend(int) {
  int e = errno;
  TerminalSignals* s = installed_;
  if (s) s->restoreFromSignal();
  // Stop for real with the default action, then take the terminal back.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  struct sigaction mine {};
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &mine, nullptr);
  if (s) {
    if (s->active_) {
      tcsetattr(s->fd_, TCSADRAIN, &s->running_);
      WriteFully(STDOUT_FILENO, s->resume_, s->resumeLen_);
    }
    s->resumed_ = 1;
    s->wake();
  }
  errno = e;
}

void TerminalSignals::OnContinue(int) {
  int e = errno;
  if (TerminalSignals* s = installed_) {
    s->resized_ = 1;  // stopped from outside: the screen may be anything now
    s->wake();
  }
  errno = e;
}

}  // namespace platform
