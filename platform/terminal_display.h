// The terminal as the PC's display, driven by the strings of its terminfo
// entry: the text screen drawn cell by cell in the locale's character set
// (line drawing from the terminal's own set where it has one), in 16 or 8
// colours or as a monochrome screen, centred in a larger terminal and
// replaced by a notice in one too small. Only the cells that changed go
// out, each frame gathered and sent at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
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

  // Takes the terminfo entry of the terminal type in TERM for standard
  // output, drawing text in charset (kept; must outlive the display).
  // kUnknownType when terminfo does not know the type; kNoFullScreen when
  // it cannot move the cursor. Nothing is sent and no terminal mode
  // changes here.
  Opened open(const Charset* charset);
  // Whether the open terminal's terminfo has the string capability name.
  bool hasCapability(const char* name) const;
  // The bytes that put the terminal back from a full screen: attributes
  // reset, cursor shown, the main screen again (or, without an alternate
  // screen, the cursor below the picture). Padding delays are left out.
  std::string restoreSequence() const;
  // The bytes that take the alternate screen again after a suspend.
  std::string resumeSequence() const;
  // Raw keyboard (every key, Ctrl+C, Ctrl+S and Ctrl+Z too, arrives as
  // bytes), no echo, the colours, and the alternate screen.
  void configure();
  // Puts the display back (the restore sequence: attributes, cursor shown,
  // the main screen) and lets the entry go. The terminal modes configure
  // set are for the caller to put back, as it saved them.
  void close();

  // Draws what changed on s since the last call (everything after a
  // resize or a resume), places the cursor and sets its shape.
  void present(const TextScreen& s);
  // After a resume from a suspend: the restore reset the cursor and the
  // attributes, and where the cursor stands is not known.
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
  // How a cell is drawn; colour -1 is the terminal's own.
  struct Pen {
    bool bold = false, blink = false, reverse = false, underline = false;
    int fg = -1, bg = -1;
    bool operator==(const Pen&) const = default;
  };

  void setUpColours();
  void setUpLineDrawing();
  void clearTerminal(const ScreenPlacement& l);
  // What one cell sends: its pen, whether in the line-drawing set, and
  // its character's bytes.
  struct Look {
    Pen pen;
    bool lineSet = false;
    std::string bytes;
  };
  Look lookOf(Cell c) const;
  void drawCell(int y, int x, Cell c, Cell before);
  void drawTooSmall();
  void put(int y, int x, const Pen& pen, bool lineSet, std::string_view bytes);
  void moveTo(int y, int x);
  void usePen(const Pen& pen);
  void useLineSet(bool on);
  void setCursorShape(int shape);
  void send();

  // The strings each frame uses, looked up once when the entry is taken
  // (a lookup searches the capability names).
  struct FrameStrings {
    const char *cup = nullptr, *sgr0 = nullptr, *bold = nullptr, *blink = nullptr, *rev = nullptr,
               *smul = nullptr, *setaf = nullptr, *setab = nullptr, *smacs = nullptr,
               *rmacs = nullptr;
  };

  bool open_ = false;
  const Charset* charset_ = nullptr;
  FrameStrings s_;
  bool sgr0LeavesLineSet_ = false;  // the terminal's sgr0 also turns its line-drawing set off
  bool hasLineSet_ = false;         // the terminal has a line-drawing set ORLX can turn on and off
  Colours colours_ = Colours::kMono;
  std::array<char, 128> lineLetter_{};  // the terminal's letter for a line-drawing one; 0: none
  int termRows_ = 0, termCols_ = 0;
  bool lastCellScrolls_ = false;  // writing the bottom right cell scrolls the terminal

  std::string out_;  // bytes for the terminal, gathered for one write
  Pen pen_;          // the terminal's pen, when penKnown_
  bool penKnown_ = false;
  int lineSet_ = -1;         // the terminal's line-drawing set: 1 on, 0 off, -1 not known
  int atY_ = -1, atX_ = -1;  // the terminal's cursor; -1 when not known

  ScreenPlacement placement_;
  bool fullRedraw_ = true;
  std::vector<uint8_t> shown_;  // video memory as last drawn
  int cursorShape_ = -1;        // 0 hidden, 1 normal, 2 very visible; -1 not known
  int cursorY_ = -1, cursorX_ = -1;
};

// no-color.org: true when NO_COLOR is set to anything but the empty text.
bool NoColourAsked();

}  // namespace platform
