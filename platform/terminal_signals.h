// The signals of a full-screen run: while the terminal is ours, a signal
// that ends the program (or a crash) first puts the terminal back, a
// suspend gives it back and takes it again on resume, and a resize or a
// resume is noted for the main loop and ends its wait through the wake
// pipe. Nothing in a handler allocates or calls into the terminfo library: what it
// writes to the terminal is prepared beforehand.
#pragma once

#include <termios.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <string_view>

namespace platform {

// Writes the n bytes at p to fd, going on after interruptions; stops
// silently at the first error. Safe in a signal handler.
void WriteFully(int fd, const char* p, size_t n);

class TerminalSignals {
 public:
  // The most a restore or resume sequence holds; the rest is cut off.
  static constexpr size_t kMaxSequence = 511;

  TerminalSignals() = default;
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // Reads the settings of terminal fd, to be put back by every restore.
  // False when fd is no terminal or cannot be read.
  bool saveTerminal(int fd);
  // Opens the wake pipe (both ends non-blocking, closed on exec). False
  // when no pipe can be made.
  bool openWakePipe();
  void closeWakePipe();
  // Takes over the signals the program handles, remembering their old
  // actions; an ending signal ignored at start (nohup) stays ignored. Only
  // one TerminalSignals is installed at a time. uninstall() gives back the
  // old actions.
  void install();
  void uninstall();

  // The bytes a handler writes to standard output: restore before the
  // terminal is given back (mouse off, attributes, cursor, main screen),
  // resume when it is taken back after a suspend. Each cut at kMaxSequence.
  void setSequences(std::string_view restore, std::string_view resume);
  // Notes the terminal settings in force now as the ones a resume restores.
  void saveRunningModes();
  // From now on a signal puts the terminal back; clears the break-ignored
  // flag and any resize or resume noted before.
  void arm();
  // Puts back the settings saveTerminal read and stops restoring from
  // signals. Does not touch the handlers (uninstall does).
  void restoreTerminal();

  // While set, SIGINT does nothing (Ctrl+Break is a key of the program).
  void setBreakIgnored(bool ignored) { breakIgnored_ = ignored ? 1 : 0; }
  // True once after a resume from a suspend, and once after a resize (or
  // a continue from outside, when the screen may be anything).
  bool takeResumed();
  bool takeResized();
  // Ends a wait on wakeFd(): one byte into the non-blocking pipe. Safe in a
  // signal handler and from any thread; does nothing without a pipe.
  void wake() const;
  // The read end of the wake pipe (-1 without one), readable after wake().
  int wakeFd() const { return wakeRead_; }
  // Reads the wake pipe empty.
  void drainWake() const;

 private:
  static void OnFatal(int sig);
  static void OnResize(int sig);
  static void OnSuspend(int sig);
  static void OnContinue(int sig);
  void restoreFromSignal();

  static constexpr size_t kHandledCount = 20;
  // The one installed object, for the handlers: a handler gets only the
  // signal number, so this is how it reaches the state. Set by install()
  // before the first handler goes in, cleared by uninstall() after the last
  // one is out. Atomic rather than blocking signals in other threads: the
  // rig's worker thread runs with signals unblocked, so a handler may run
  // there, and a lock-free atomic is safe to read in a handler.
  static std::atomic<TerminalSignals*> installed_;

  // Atomic for the same reason: set in a handler that may run on any thread.
  std::atomic<int> active_ = 0;  // the terminal is ours and needs restoring
  std::atomic<int> breakIgnored_ = 0;
  std::atomic<int> resized_ = 0;
  std::atomic<int> resumed_ = 0;
  int fd_ = 0;         // the terminal whose settings are saved
  termios saved_{};    // the terminal as it was
  termios running_{};  // the terminal as we run it
  char restore_[kMaxSequence + 1]{};
  size_t restoreLen_ = 0;
  char resume_[kMaxSequence + 1]{};
  size_t resumeLen_ = 0;
  int wakeRead_ = -1, wakeWrite_ = -1;
  struct sigaction oldActions_[kHandledCount];  // in the order of the table of signals
};

}  // namespace platform
