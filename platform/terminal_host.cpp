#include "platform/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "platform/system_clock.h"
#include "platform/terminfo_lookup.h"

namespace platform {

TerminalHost::~TerminalHost() {
  stop();
}

// The order of the steps matters: the signal handlers go in before the
// display takes the terminal, and they restore the terminal only once the
// bytes that do it are ready.
bool TerminalHost::start(std::string* error) {
  if (started_) return true;
  const char* term = nullptr;
  if (!checkTerminal(&term, error)) return false;
  charset_ = LocaleCharset();
  if (!takeSignals(error)) return false;
  if (!openDisplay(term, error)) return false;
  mouse_ =
      TerminalReportsMouse(term, display_.hasCapability("kmous"), display_.hasCapability("XM"));
  prepareRestore();
  signals_.arm();  // from here on a signal puts the terminal back
  display_.configure();
  signals_.saveRunningModes();
  input_.begin(&charset_, mouse_);
  started_ = true;
  return true;
}

bool TerminalHost::checkTerminal(const char** term, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return fail("ORLX needs a terminal: standard input and output must be a terminal");
  *term = std::getenv("TERM");
  if (!*term || !**term || std::strcmp(*term, "dumb") == 0)
    return fail("ORLX needs a full-screen terminal, and TERM is \"" +
                std::string(*term ? *term : "") + "\"");
  return true;
}

bool TerminalHost::takeSignals(std::string* error) {
  if (!signals_.saveTerminal(STDIN_FILENO)) {
    if (error) *error = "cannot read the terminal settings";
    return false;
  }
  if (!signals_.openWakePipe()) {
    if (error) *error = "cannot set up the terminal input";
    return false;
  }
  signals_.install();
  return true;
}

bool TerminalHost::openDisplay(const char* term, std::string* error) {
  const TerminalDisplay::Opened opened = display_.open(&charset_);
  if (opened == TerminalDisplay::Opened::kOk) return true;
  if (opened == TerminalDisplay::Opened::kNoFullScreen) signals_.restoreTerminal();
  signals_.uninstall();
  signals_.closeWakePipe();
  if (error) {
    *error = opened == TerminalDisplay::Opened::kUnknownType
                 ? "the terminal type \"" + std::string(term) + "\" is not known"
                 : "the terminal \"" + std::string(term) + "\" cannot show a full screen";
  }
  return false;
}

// What a signal handler writes: mouse reports off and the display put back
// before the terminal is given back, the display and mouse reports again
// on resume.
void TerminalHost::prepareRestore() {
  std::string restore, resume = display_.resumeSequence();
  if (mouse_) {
    restore = MouseReportsOff();
    resume += MouseReportsOn();
  }
  restore += display_.restoreSequence();
  signals_.setSequences(restore, resume);
}

void TerminalHost::stop() {
  if (!started_) return;
  input_.end();
  display_.close();
  signals_.restoreTerminal();
  signals_.uninstall();
  signals_.closeWakePipe();
  started_ = false;
}

void TerminalHost::handleSignals() {
  // A resume also redraws the whole screen, as a resize does.
  const bool resumed = signals_.takeResumed();
  if (resumed) display_.afterResume();
  if (signals_.takeResized() || resumed) display_.afterResize();
}

void TerminalHost::endAsHangUp() {
  stop();
  Machine::endProgram(128 + SIGHUP);
}

// The wake pipe is non-blocking and written with one byte: a wake from a
// worker thread, like one from a signal, only ends the poll.
void TerminalHost::wake() {
  signals_.wake();
}

void TerminalHost::pump(Machine& m, int timeoutMs) {
  if (!started_) {
    // No terminal (it was given back): still wait, so that callers looping
    // for a key do not spin.
    poll(nullptr, 0, std::max(timeoutMs, 0));
    return;
  }
  handleSignals();
  display_.present(m.screen);
  if (!input_.readAll(std::max(timeoutMs, 0))) endAsHangUp();
  input_.deliver(m, display_.placement());
}

void TerminalHost::pumpSparing(Machine& m, int timeoutMs, Take take) {
  if (take == Take::kAll || !started_) return pump(m, timeoutMs);
  handleSignals();
  display_.present(m.screen);
  if (take == Take::kNone) return input_.sleepLeavingInput(std::max(timeoutMs, 0));
  if (!input_.readOneEvent(std::max(timeoutMs, 0))) endAsHangUp();
  input_.deliver(m, display_.placement());
}

// The PC clock comes from the system's UTC, not from its local time: the
// zone named on the command line decides the hours, so the slots of Track
// Mode are the true UTC ones on a machine set to any zone.
LocalDateTime TerminalHost::localNow() {
  return SystemPcClock(clockBehindUtc_);
}

uint64_t TerminalHost::monotonicMs() {
  return SystemMonotonicMs();
}

void TerminalHost::beep() {
  if (started_) display_.beep();
}

void TerminalHost::setBreakIgnored(bool ignored) {
  signals_.setBreakIgnored(ignored);
}

bool TerminalHost::monochrome() {
  return started_ ? display_.monochrome() : NoColourAsked();
}

// Before start() the answer comes from terminfo's entry for TERM, as
// start() would find it.
bool TerminalHost::mouseAvailable() {
  if (started_) return mouse_;
  if (clockOnly_) return false;
  const char* term = std::getenv("TERM");
  return TerminalReportsMouse(term, TerminfoHasString(term, "kmous"),
                              TerminfoHasString(term, "XM"));
}

}  // namespace platform
