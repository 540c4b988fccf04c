// The terminal as the PC's display, through ncursesw: the text screen drawn
// cell by cell in the locale's character set (line drawing from the
// terminal's own set where it has one), in 16 or 8 colours or as a
// monochrome screen, centred in a larger terminal and replaced by a notice
// in one too small.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/text_screen.h"

namespace platform {

// Where the PC screen stands in the terminal.
struct ScreenPlacement {
  int termRows = 0, termCols = 0;
  int rows = 0;           // rows of the PC screen
  int firstShown = 0;     // first PC row shown (a short terminal shows the bottom rows)
  int top = 0, left = 0;  // terminal cell of the first shown row, column 0
  bool tooSmall = false;  // under 80 x 25: nothing of the PC screen is shown
  bool operator==(const ScreenPlacement&) const = default;
};

// Where a PC screen of screenRows rows of 80 columns stands in a terminal of
// termRows x termCols: centred, each way rounded down to the top and left.
// A terminal with fewer rows than the screen (a 50-row screen on 25 rows)
// shows the screen's bottom rows from its top row; one under 80 x 25 is
// tooSmall. Pure.
ScreenPlacement PlaceScreen(int termRows, int termCols, int screenRows);

class TerminalDisplay {
 public:
  enum class Opened { kOk, kUnknownType, kNoFullScreen };

  TerminalDisplay() = default;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  // Sets up ncurses on standard output and input for the terminal type in
  // TERM, drawing text in charset (kept; must outlive the display). kUnknownType
  // when terminfo does not know the type; kNoFullScreen when it cannot move
  // the cursor (ncurses is shut down again; the terminal modes it changed
  // are for the caller to put back).
  Opened open(const Charset* charset);
  // Whether the open terminal's terminfo has the string capability name.
  bool hasCapability(const char* name) const;
  // The bytes that put the terminal back from a full screen: attributes
  // reset, cursor shown, the main screen again (or, without an alternate
  // screen, the cursor below the picture). Padding delays are left out.
  std::string restoreSequence() const;
  // The bytes that take the alternate screen again after a suspend.
  std::string resumeSequence() const;
  // Raw keyboard, no echo, the colours, and the first (empty) frame, which
  // makes ncurses send every later frame in one write.
  void configure();
  // Shows the cursor and shuts ncurses down: attributes, cursor, alternate
  // screen and terminal modes as ncurses found them; standard output
  // flushed.
  void close();

  // Draws what changed on s since the last call (everything after a
  // resize or a resume), places the cursor and sets its shape.
  void present(const TextScreen& s);
  // After a resume from a suspend: the cursor and the attributes were
  // reset by the restore, so ncurses is told so.
  void afterResume();
  // After a resize (or a continue from outside): takes the terminal's size
  // and redraws the whole screen at the next present.
  void afterResize();

  // Sounds the terminal's bell (or flashes it where it has none).
  void beep();

  // Where the PC screen stood at the last present.
  const ScreenPlacement& placement() const { return placement_; }
  // No colours: the terminal has none, or NO_COLOR asks for none. Valid
  // after configure().
  bool monochrome() const { return colours_ == Colours::kMono; }

 private:
  enum class Colours { kMono, k8, k16 };

  void setUpColours();
  void drawCell(int y, int x, Cell c);
  void drawTooSmall();
  void sendFramesWhole();

  void* screen_ = nullptr;  // the ncurses SCREEN
  const Charset* charset_ = nullptr;
  Colours colours_ = Colours::kMono;
  std::array<bool, 128> lineDrawing_{};  // line-drawing letters the terminal has

  ScreenPlacement placement_;
  bool fullRedraw_ = true;
  std::vector<uint8_t> shown_;  // video memory as last drawn
  int cursorShape_ = -1;        // curs_set value in force
  int cursorY_ = -1, cursorX_ = -1;
};

// no-color.org: true when NO_COLOR is set to anything but the empty text.
bool NoColourAsked();

}  // namespace platform
