// The terminal as the PC's keyboard and mouse: waits for input (a key, the
// wake pipe, or the system clock being set), reads the bytes, decodes them
// and hands the keys and the mouse, mapped onto the PC screen, to the
// machine.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/charset.h"
#include "platform/input_decoder.h"
#include "platform/system_clock.h"
#include "platform/terminal_display.h"
#include "platform/terminal_signals.h"

namespace platform {

class Machine;

// The bytes that turn the terminal's mouse reports on (press, release and
// drag, in the SGR form) and off again.
std::string_view MouseReportsOn();
std::string_view MouseReportsOff();

// Whether a terminal of type term sends mouse reports, from its terminfo:
// kmous (the terminal has a mouse key sequence) or XM (it says how to turn
// reports on). The Linux console lists kmous for its own mouse server but
// does not send xterm reports, so it never has a mouse; nor has a null or
// empty type, or "dumb". Pure.
bool TerminalReportsMouse(const char* term, bool hasKmous, bool hasXm);

// A mouse report placed on the PC screen: the cell (0-based column and
// row of the PC screen) and the buttons that count.
struct MouseAtCell {
  int col = 0, row = 0;
  uint16_t buttons = 0;
  bool operator==(const MouseAtCell&) const = default;
};

// Maps terminal mouse reports onto the PC screen. Only buttons pressed on
// the screen count; a report outside it goes in (pulled to the edge) only
// while such a button is down, or to let go of it.
class MouseMapper {
 public:
  // Takes report r with the screen placed as p. True with *out set when the
  // machine is to hear of it; false when it is to be left out (outside the
  // screen with no button that counts, or no screen shown). Remembers the
  // buttons held and reported.
  bool map(const MouseReport& r, const ScreenPlacement& p, MouseAtCell* out);
  void reset() { held_ = accepted_ = delivered_ = 0; }

 private:
  // Buttons held as the terminal says, pressed inside the screen area, and
  // last reported to the machine.
  uint16_t held_ = 0, accepted_ = 0, delivered_ = 0;
};

class TerminalInput {
 public:
  // Reads standard input; wakes come from the pipe of signals.
  explicit TerminalInput(const TerminalSignals& signals) : signals_(signals) {}
  ~TerminalInput() = default;
  TerminalInput(const TerminalInput&) = delete;
  TerminalInput& operator=(const TerminalInput&) = delete;

  // Starts reading: the clock watched, mouse reports turned on when mouse,
  // text decoded in charset (kept; must outlive the input), nothing pending.
  void begin(const Charset* charset, bool mouse);
  // Stops: the clock no longer watched, mouse reports off again.
  void end();

  // Waits up to waitMs (shortened while an Esc waits for the rest of its
  // sequence) and decodes everything the terminal has sent. False when the
  // terminal is gone (end of file or an error).
  bool readAll(int waitMs);
  // The same, but reads byte by byte only until one event is decoded; the
  // bytes after it stay queued in the terminal.
  bool readOneEvent(int waitMs);
  // Sleeps until the time is up, a wake or a clock change, leaving the
  // terminal's input unread.
  void sleepLeavingInput(int waitMs);
  // Hands the decoded events to m: keys to the keyboard, mouse reports
  // mapped onto the screen placed as p, a refused character as
  // kRefusedCharKey. While the screen is too small keys are dropped.
  void deliver(Machine& m, const ScreenPlacement& p);

 private:
  // Waits up to waitMs for a wake, a setting of the clock and, when
  // withTerminal, input from the terminal; takes the notices of the first
  // two. The terminal's poll events, 0 when it was not waited for or has
  // nothing.
  short waitForInput(int waitMs, bool withTerminal);

  const TerminalSignals& signals_;
  bool mouse_ = false;
  ClockSetWatch clockSet_;
  InputDecoder decoder_;
  MouseMapper mouseMapper_;
};

}  // namespace platform
