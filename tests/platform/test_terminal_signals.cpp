#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <vector>

#include "platform/terminal_signals.h"

namespace platform {
namespace {

// The signals a test changes, put back as they were whatever the test did.
class SavedActions {
 public:
  explicit SavedActions(std::vector<int> sigs) : sigs_(std::move(sigs)), old_(sigs_.size()) {
    for (size_t i = 0; i < sigs_.size(); ++i) sigaction(sigs_[i], nullptr, &old_[i]);
  }
  ~SavedActions() {
    for (size_t i = 0; i < sigs_.size(); ++i) sigaction(sigs_[i], &old_[i], nullptr);
  }

 private:
  std::vector<int> sigs_;
  std::vector<struct sigaction> old_;
};

void SetHandler(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void (*HandlerOf(int sig))(int) {
  struct sigaction sa {};
  sigaction(sig, nullptr, &sa);
  return sa.sa_handler;
}

// As under nohup: an ending signal ignored at start stays ignored while
// the terminal is ours, one left at its default is taken over, and a crash
// is taken over even when ignored (it would only fault again).
TEST(TerminalSignals, EndingSignalsIgnoredAtStartStayIgnored) {
  struct Case {
    int sig;
    void (*before)(int);
    bool takenOver;
  } kCases[] = {
      {SIGHUP, SIG_IGN, false},  {SIGINT, SIG_IGN, false},  {SIGTERM, SIG_IGN, false},
      {SIGQUIT, SIG_IGN, false}, {SIGPIPE, SIG_IGN, false}, {SIGUSR1, SIG_DFL, true},
      {SIGALRM, SIG_DFL, true},  {SIGSEGV, SIG_IGN, true},  {SIGABRT, SIG_DFL, true},
  };
  std::vector<int> sigs;
  for (const Case& c : kCases) sigs.push_back(c.sig);
  SavedActions saved(sigs);
  for (const Case& c : kCases) SetHandler(c.sig, c.before);

  TerminalSignals s;
  s.install();
  for (const Case& c : kCases) {
    SCOPED_TRACE(sigabbrev_np(c.sig));
    if (c.takenOver) {
      EXPECT_NE(HandlerOf(c.sig), SIG_IGN);
      EXPECT_NE(HandlerOf(c.sig), SIG_DFL);
    } else {
      EXPECT_EQ(HandlerOf(c.sig), SIG_IGN);
    }
  }
  s.uninstall();
  for (const Case& c : kCases) EXPECT_EQ(HandlerOf(c.sig), c.before) << sigabbrev_np(c.sig);
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// A continue from outside (kill -CONT, not the program's own suspend) and a
// resize each leave a redraw to the main loop and end its wait at once.
TEST(TerminalSignals, AContinueOrAResizeAsksForARedrawAndWakes) {
  SavedActions saved({SIGCONT, SIGWINCH});
  for (int sig : {SIGCONT, SIGWINCH}) {
    SCOPED_TRACE(sigabbrev_np(sig));
    TerminalSignals s;
    ASSERT_TRUE(s.openWakePipe());
    s.install();
    EXPECT_FALSE(s.takeResized());
    EXPECT_FALSE(Readable(s.wakeFd()));
    raise(sig);
    EXPECT_TRUE(Readable(s.wakeFd()));
    EXPECT_TRUE(s.takeResized());
    EXPECT_FALSE(s.takeResized());  // once
    s.drainWake();
    EXPECT_FALSE(Readable(s.wakeFd()));
    s.uninstall();
    s.closeWakePipe();
  }
}

}  // namespace
}  // namespace platform
