// The real terminal behind the PC: shows the text screen through ncursesw
// in the locale's character set, in colour or, on a terminal without
// colours (or with NO_COLOR set), as a monochrome screen; reads the keyboard
// and the mouse from the terminal itself, tells the local time and puts the
// terminal back before any signal ends the program.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/host.h"
#include "platform/input_decoder.h"
#include "platform/text_screen.h"

struct pollfd;

namespace platform {

// The PC clock at a moment of the system clock: the UTC date and time of
// unixSeconds (seconds since 1970-01-01 00:00 UTC) less hoursBehindUtc
// hours, with the given millisecond. Uses no time zone of the system, so
// the result is the same whatever TZ says. Pure.
LocalDateTime PcClockAt(int64_t unixSeconds, int millisecond, int hoursBehindUtc);

class TerminalHost : public Host {
 public:
  TerminalHost() = default;  // leaves the terminal alone until start()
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
  // Where the PC screen stands in the terminal.
  struct Layout {
    int termRows = 0, termCols = 0;
    int rows = 0;           // rows of the PC screen
    int firstShown = 0;     // first PC row shown (a short terminal shows the bottom rows)
    int top = 0, left = 0;  // terminal cell of the first shown row, column 0
    bool tooSmall = false;
    bool operator==(const Layout&) const = default;
  };
  enum class Colours { kMono, k8, k16 };

  void setUpColours();
  void handleSignals();
  void present(const TextScreen& s);
  void drawCell(int y, int x, Cell c);
  void drawTooSmall();
  void sendFramesWhole();
  void watchClock();
  void unwatchClock();
  void readInput(int waitMs);
  // Reads byte by byte until one event is decoded or nothing more comes.
  void readOneEvent(int waitMs);
  // Sleeps until the time is up, a signal or a clock change, leaving the
  // terminal's input unread.
  void sleepLeavingInput(int waitMs);
  // Takes the notices of a wake-up: the signal pipe and the clock timer.
  void takeNotices(const pollfd& wake, const pollfd& clock);
  void deliver(Machine& m);
  void deliverMouse(Machine& m, const MouseReport& r);

  bool started_ = false;
  void* screen_ = nullptr;  // the ncurses SCREEN
  bool mouse_ = false;
  Colours colours_ = Colours::kMono;
  int clockBehindUtc_ = 5;  // until told: the default zone's
  int clockFd_ = -1;        // readable when the system clock was set
  InputDecoder decoder_;
  Charset charset_;                      // the locale's
  std::array<bool, 128> lineDrawing_{};  // line-drawing letters the terminal has

  Layout layout_;
  bool fullRedraw_ = true;
  std::vector<uint8_t> shown_;  // video memory as last drawn
  int cursorShape_ = -1;        // curs_set value in force
  int cursorY_ = -1, cursorX_ = -1;

  // Mouse buttons: held as the terminal says, pressed inside the screen
  // area, and last reported to the machine.
  uint16_t mouseHeld_ = 0, mouseAccepted_ = 0, mouseDelivered_ = 0;
};

}  // namespace platform
