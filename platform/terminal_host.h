// The real terminal behind the PC: shows the text screen with the strings
// of its terminfo entry in the locale's character set, in colour or, on a terminal without
// colours (or with NO_COLOR set), as a monochrome screen; reads the keyboard
// and the mouse from the terminal itself, tells the local time and puts the
// terminal back before any signal ends the program.
#pragma once

#include <cstdint>
#include <string>

#include "platform/charset.h"
#include "platform/host.h"
#include "platform/terminal_display.h"
#include "platform/terminal_input.h"
#include "platform/terminal_signals.h"

namespace platform {

class TerminalHost : public Host {
 public:
  TerminalHost() = default;  // leaves the terminal alone until start()
  // A host for its clock alone, never started: it reports no mouse without
  // looking the terminal up.
  struct ClockOnly {};
  explicit TerminalHost(ClockOnly) : clockOnly_(true) {}
  ~TerminalHost() override;
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Takes over the terminal: full screen, raw keyboard, colours, mouse
  // reports. False with a message when standard input and output are not a
  // terminal or the terminal cannot show a full screen.
  bool start(std::string* error);
  // Puts the terminal back as it was; text printed afterwards is readable.
  // Safe to call more than once.
  void stop();
  bool started() const { return started_; }

  void pump(Machine& m, int timeoutMs) override;
  void pumpSparing(Machine& m, int timeoutMs, Take take) override;
  LocalDateTime localNow() override;
  void setClockBehindUtc(int hours) override { clockBehindUtc_ = hours; }
  uint64_t monotonicMs() override;
  void beep() override;
  void setBreakIgnored(bool ignored) override;
  bool mouseAvailable() override;
  void wake() override;
  // No colours: the terminal has none, or NO_COLOR asks for none.
  bool monochrome() override;

 private:
  // The steps of start(), in order; each false with *error set on failure,
  // having undone what the steps before it did.
  bool checkTerminal(const char** term, std::string* error);
  bool takeSignals(std::string* error);
  bool openDisplay(const char* term, std::string* error);
  void prepareRestore();
  // Acts on what the signal handlers noted: a resume, a resize.
  void handleSignals();
  // The terminal is gone (end of file or an error on input): ends as a
  // hang-up does.
  [[noreturn]] void endAsHangUp();

  bool started_ = false;
  bool clockOnly_ = false;
  bool mouse_ = false;
  int clockBehindUtc_ = 5;  // until told: the default zone's
  Charset charset_;         // the locale's
  TerminalSignals signals_;
  TerminalDisplay display_;
  TerminalInput input_{signals_};
};

}  // namespace platform
