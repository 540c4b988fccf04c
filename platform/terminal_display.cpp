#include "platform/terminal_display.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/monochrome.h"
#include "platform/terminal_signals.h"
#include "platform/terminfo_lookup.h"
#include "platform/text_parts.h"

namespace platform {

namespace {

constexpr int kScreenCols = TextScreen::kCols;
constexpr int kMinRows = 25;
// Unchanged cells between two changed ones of a row that are sent again
// rather than moved over.
constexpr int kShortGap = 6;

// PC colour order (black blue green cyan red magenta brown grey) to the
// terminal's (ANSI: black red green yellow blue magenta cyan white).
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ScreenPlacement PlaceScreen(int termRows, int termCols, int screenRows) {
  ScreenPlacement l;
  l.termRows = termRows;
  l.termCols = termCols;
  l.rows = screenRows;
  l.tooSmall = termCols < kScreenCols || termRows < kMinRows;
  const int shownRows = std::min(screenRows, termRows);
  l.firstShown = screenRows - shownRows;
  l.top = std::max(0, (termRows - shownRows) / 2);
  l.left = std::max(0, (termCols - kScreenCols) / 2);
  return l;
}

bool NoColourAsked() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

TerminalDisplay::Opened TerminalDisplay::open(const Charset* charset) {
  if (!TerminfoLoad()) return Opened::kUnknownType;
  if (!TerminfoString("cup")) {
    TerminfoUnload();
    return Opened::kNoFullScreen;
  }
  open_ = true;
  charset_ = charset;
  termRows_ = std::max(1, TerminfoNumber("lines"));
  termCols_ = std::max(1, TerminfoNumber("cols"));
  afterResize();
  // Writing the bottom right cell moves a terminal with automatic margins
  // to a new line (scrolling it) unless it holds the wrap back (xenl).
  lastCellScrolls_ = TerminfoFlag("am") && !TerminfoFlag("xenl") && !TerminfoString("rmam");
  setUpLineDrawing();
  s_ = FrameStrings{TerminfoString("cup"),   TerminfoString("sgr0"),  TerminfoString("bold"),
                    TerminfoString("blink"), TerminfoString("rev"),   TerminfoString("smul"),
                    TerminfoString("setaf"), TerminfoString("setab"), TerminfoString("smacs"),
                    TerminfoString("rmacs")};
  sgr0LeavesLineSet_ = s_.sgr0 && s_.rmacs && std::strstr(s_.sgr0, s_.rmacs);
  placement_ = ScreenPlacement{};
  penKnown_ = false;
  lineSet_ = -1;
  atY_ = atX_ = -1;
  cursorShape_ = -1;
  cursorY_ = cursorX_ = -1;
  return Opened::kOk;
}

bool TerminalDisplay::hasCapability(const char* name) const {
  return TerminfoString(name) != nullptr;
}

std::string TerminalDisplay::restoreSequence() const {
  std::string s;
  AppendWithoutPadding(&s, TerminfoString("sgr0"));
  AppendWithoutPadding(&s, TerminfoString("cnorm"));
  if (TerminfoString("rmcup")) {
    AppendWithoutPadding(&s, TerminfoString("rmcup"));
  } else {
    // No alternate screen: go below the picture so later text stays readable.
    s += TerminfoFilled(TerminfoString("cup"), termRows_ - 1, 0);
    s += "\r\n";
  }
  return s;
}

std::string TerminalDisplay::resumeSequence() const {
  std::string s;
  AppendWithoutPadding(&s, TerminfoString("smcup"));
  return s;
}

void TerminalDisplay::configure() {
  termios t{};
  if (tcgetattr(STDIN_FILENO, &t) == 0) {
    // Every key as its bytes, at once: no line editing, echo or signal
    // keys, no flow control, CR not turned into NL.
    t.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    t.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
  }
  setUpColours();
  AppendWithoutPadding(&out_, TerminfoString("smcup"));
  AppendWithoutPadding(&out_, TerminfoString("enacs"));
  fullRedraw_ = true;
  send();
}

void TerminalDisplay::close() {
  if (!open_) return;
  out_ += restoreSequence();
  send();
  std::fflush(stdout);
  TerminfoUnload();
  s_ = FrameStrings{};  // they were the entry's
  open_ = false;
}

void TerminalDisplay::setUpColours() {
  colours_ = Colours::kMono;
  if (NoColourAsked() || !TerminfoString("setaf") || !TerminfoString("setab")) return;
  const int colours = TerminfoNumber("colors"), pairs = TerminfoNumber("pairs");
  if (colours >= 16 && pairs >= 8 * 16)
    colours_ = Colours::k16;
  else if (colours >= 8 && pairs >= 8 * 8)
    colours_ = Colours::k8;
}

// The terminal's line-drawing set (acsc: pairs of a VT100 letter and the
// terminal's own), used only where it can be switched on and off.
void TerminalDisplay::setUpLineDrawing() {
  lineLetter_.fill(0);
  const char* pairs = TerminfoString("acsc");
  hasLineSet_ = pairs && TerminfoString("smacs") && TerminfoString("rmacs");
  if (!hasLineSet_) return;
  for (; pairs[0] && pairs[1]; pairs += 2) {
    const uint8_t letter = uint8_t(pairs[0]);
    if (letter < 128) lineLetter_[letter] = pairs[1];
  }
}

void TerminalDisplay::beep() {
  const char* bell = TerminfoString("bel");
  if (!bell) bell = TerminfoString("flash");
  AppendWithoutPadding(&out_, bell);
  send();
}

void TerminalDisplay::afterResume() {
  cursorShape_ = 1;
  penKnown_ = false;
  lineSet_ = -1;
  atY_ = atX_ = -1;
}

void TerminalDisplay::afterResize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    termRows_ = ws.ws_row;
    termCols_ = ws.ws_col;
  }
  fullRedraw_ = true;
}

void TerminalDisplay::present(const TextScreen& s) {
  const ScreenPlacement l = PlaceScreen(termRows_, termCols_, s.rows());

  bool full = fullRedraw_ || !(l == placement_);
  if (full) {
    placement_ = l;
    fullRedraw_ = false;
    shown_.assign(s.memorySize(), 0);
    clearTerminal(l);
  }
  if (l.tooSmall) {
    if (full) drawTooSmall();
    setCursorShape(0);
    send();
    return;
  }

  // Video memory as last drawn; when nothing changed, nothing is compared
  // cell by cell (an idle program presents about a hundred times a second).
  const uint8_t* mem = s.memory();
  const size_t first = size_t(l.firstShown) * kScreenCols * 2;
  const size_t bytes = s.memorySize();
  if (full || std::memcmp(shown_.data() + first, mem + first, bytes - first) != 0) {
    for (int r = l.firstShown; r < l.rows; ++r) {
      const int y = l.top + r - l.firstShown;
      int last = -1;  // the last cell of the row drawn
      for (int c = 0; c < kScreenCols; ++c) {
        size_t i = 2 * (size_t(r) * kScreenCols + size_t(c));
        if (!full && shown_[i] == mem[i] && shown_[i + 1] == mem[i + 1]) continue;
        // A few unchanged cells between two changed ones go out again, as
        // short as a cursor move, so the row's text stays one run.
        if (last >= 0 && c - last - 1 <= kShortGap)
          for (int g = last + 1; g < c; ++g) {
            const size_t j = 2 * (size_t(r) * kScreenCols + size_t(g));
            drawCell(y, l.left + g, Cell{mem[j], mem[j + 1]}, Cell{mem[j - 2], mem[j - 1]});
          }
        shown_[i] = mem[i];
        shown_[i + 1] = mem[i + 1];
        drawCell(y, l.left + c, Cell{mem[i], mem[i + 1]},
                 c > 0 ? Cell{mem[i - 2], mem[i - 1]} : Cell{' ', 0});
        last = c;
      }
    }
  }

  int row = s.cursorRow(), col = s.cursorCol();
  bool visible =
      s.cursorVisible() && row >= l.firstShown && row < l.rows && col >= 0 && col < kScreenCols;
  // A cursor of four scan lines or more is the tall insert cursor (4-7 of
  // a colour screen's 8, 5-13 of a monochrome one's 14); otherwise the thin
  // underline.
  int shape = !visible ? 0 : s.cursorEnd() - s.cursorStart() >= 3 ? 2 : 1;
  if (visible) {
    cursorY_ = l.top + row - l.firstShown;
    cursorX_ = l.left + col;
    moveTo(cursorY_, cursorX_);
  }
  setCursorShape(shape);
  send();
}

// The whole terminal blank: black, as the PC's screen, where there are
// colours. A terminal that clears to its own colours whatever the pen
// (no bce) gets the cells around the screen written black.
void TerminalDisplay::clearTerminal(const ScreenPlacement& l) {
  Pen black;
  if (colours_ != Colours::kMono) black.fg = black.bg = 0;
  usePen(black);
  const char* clear = TerminfoString("clear");
  if (clear) {
    AppendWithoutPadding(&out_, clear);
    atY_ = atX_ = -1;
    if (black.bg < 0 || TerminfoFlag("bce")) return;
  }
  const int shownRows = l.tooSmall ? 0 : std::min(l.rows, termRows_);
  for (int y = 0; y < termRows_; ++y)
    for (int x = 0; x < termCols_; ++x) {
      const bool screen =
          y >= l.top && y < l.top + shownRows && x >= l.left && x < l.left + kScreenCols;
      if (!screen) put(y, x, black, false, " ");
    }
}

TerminalDisplay::Look TerminalDisplay::lookOf(Cell c) const {
  Look look;
  Pen& pen = look.pen;
  const uint8_t fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
  pen.blink = (c.attr & 0x80) != 0;
  uint8_t ch = c.ch;
  int colourFg = 0, colourBg = kTerminalColour[bg];
  switch (colours_) {
    case Colours::k16:
      colourFg = kTerminalColour[fg & 7] + (fg & 8);
      break;
    case Colours::k8:
      colourFg = kTerminalColour[fg & 7];
      pen.bold = (fg & 8) != 0;
      break;
    case Colours::kMono: {
      const MonoLook look = MonochromeCellLook(c.ch, c.attr);
      pen.bold = look.bold;
      pen.reverse = look.reverse;
      pen.underline = look.underline;
      if (look.hidden) ch = ' ';
      break;
    }
  }
  if (colours_ != Colours::kMono) {
    pen.fg = colourFg;
    pen.bg = colourBg;
  }
  const Glyph& g = charset_->glyph(ch);
  if (g.kind == Glyph::kLine && lineLetter_[uint8_t(g.line)]) {
    look.lineSet = true;
    look.bytes = lineLetter_[uint8_t(g.line)];
  } else if (charset_->utf8()) {
    AppendUtf8(look.bytes, g.ch);
  } else {
    look.bytes = char(g.byte);
  }
  return look;
}

// The terminal's bottom right cell, on a terminal that would scroll when
// it is written, goes in by the cell before it: the last character written
// there, and the one before inserted ahead of it. Without a way to insert
// the cell stays blank.
void TerminalDisplay::drawCell(int y, int x, Cell c, Cell before) {
  const Look look = lookOf(c);
  if (!(lastCellScrolls_ && y == termRows_ - 1 && x == termCols_ - 1)) {
    put(y, x, look.pen, look.lineSet, look.bytes);
    return;
  }
  const char* insert = TerminfoString("ich1");
  std::string insertOne = insert ? "" : TerminfoFilled(TerminfoString("ich"), 1);
  if (insert) AppendWithoutPadding(&insertOne, insert);
  const bool insertMode = insertOne.empty() && TerminfoString("smir") && TerminfoString("rmir");
  if (x == 0 || (insertOne.empty() && !insertMode)) return;
  const Look left = lookOf(before);
  put(y, x - 1, look.pen, look.lineSet, look.bytes);
  moveTo(y, x - 1);
  usePen(left.pen);
  useLineSet(left.lineSet);
  if (insertMode) AppendWithoutPadding(&out_, TerminfoString("smir"));
  out_ += insertOne;
  out_ += left.bytes;
  if (insertMode) AppendWithoutPadding(&out_, TerminfoString("rmir"));
  atY_ = atX_ = -1;
}

// Sends bytes, one cell's character, to the terminal's cell (y, x).
void TerminalDisplay::put(int y, int x, const Pen& pen, bool lineSet, std::string_view bytes) {
  if (y >= termRows_ || x >= termCols_) return;
  const bool lastCell = y == termRows_ - 1 && x == termCols_ - 1;
  if (lastCell && lastCellScrolls_) return;  // drawCell's to put in
  moveTo(y, x);
  usePen(pen);
  useLineSet(lineSet);
  const bool holdMargin = lastCell && TerminfoFlag("am") && !TerminfoFlag("xenl");
  if (holdMargin) AppendWithoutPadding(&out_, TerminfoString("rmam"));
  out_ += bytes;
  if (holdMargin) AppendWithoutPadding(&out_, TerminfoString("smam"));
  // At the right margin the terminal's cursor stands where it may wrap.
  if (x + 1 < termCols_)
    atX_ = x + 1;
  else
    atY_ = atX_ = -1;
}

void TerminalDisplay::moveTo(int y, int x) {
  if (y == atY_ && x == atX_) return;
  out_ += TerminfoFilled(s_.cup, y, x);
  atY_ = y;
  atX_ = x;
}

// Attributes off (which also gives the terminal's own colours), then the
// pen's attributes and colours.
void TerminalDisplay::usePen(const Pen& pen) {
  if (penKnown_ && pen == pen_) return;
  AppendWithoutPadding(&out_, s_.sgr0);
  lineSet_ = sgr0LeavesLineSet_ ? 0 : -1;
  if (pen.bold) AppendWithoutPadding(&out_, s_.bold);
  if (pen.blink) AppendWithoutPadding(&out_, s_.blink);
  if (pen.reverse) AppendWithoutPadding(&out_, s_.rev);
  if (pen.underline) AppendWithoutPadding(&out_, s_.smul);
  if (pen.fg >= 0) {
    out_ += TerminfoFilled(s_.setaf, pen.fg);
    out_ += TerminfoFilled(s_.setab, pen.bg);
  }
  pen_ = pen;
  penKnown_ = true;
}

void TerminalDisplay::useLineSet(bool on) {
  if (lineSet_ == int(on)) return;
  // Only a terminal with a line-drawing set is ever asked to leave it.
  if (on || hasLineSet_) AppendWithoutPadding(&out_, on ? s_.smacs : s_.rmacs);
  lineSet_ = int(on);
}

// 0 hidden, 1 normal, 2 very visible (the normal one where the terminal
// has no other).
void TerminalDisplay::setCursorShape(int shape) {
  if (shape == cursorShape_) return;
  const char* cap = shape == 0                              ? "civis"
                    : shape == 2 && TerminfoString("cvvis") ? "cvvis"
                                                            : "cnorm";
  AppendWithoutPadding(&out_, TerminfoString(cap));
  cursorShape_ = shape;
}

void TerminalDisplay::send() {
  if (out_.empty()) return;
  WriteFully(STDOUT_FILENO, out_.data(), out_.size());
  out_.clear();
}

void TerminalDisplay::drawTooSmall() {
  char size[64];
  std::snprintf(size, sizeof size, "(this one has %d x %d)", placement_.termCols,
                placement_.termRows);
  // Each sentence word-wrapped to the terminal's width, all centred.
  const size_t width = size_t(std::max(1, placement_.termCols));
  std::vector<std::string> lines;
  for (std::string text :
       {std::string("ORLX needs a terminal of at least 80 x 25 characters"), std::string(size)}) {
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = std::min(text.find(' ', start), text.size());
      std::string word = text.substr(start, end - start);
      start = end + 1;
      if (!line.empty() && line.size() + 1 + word.size() > width) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : " ") + word;
    }
    lines.push_back(line);
  }
  // Light grey on black, as the PC's plain text.
  Pen grey;
  if (colours_ != Colours::kMono) grey.fg = 7, grey.bg = 0;
  int top = std::max(0, (placement_.termRows - int(lines.size())) / 2);
  for (size_t i = 0; i < lines.size() && top + int(i) < placement_.termRows; ++i) {
    int left = std::max(0, (placement_.termCols - int(lines[i].size())) / 2);
    for (size_t c = 0; c < lines[i].size() && left + int(c) < placement_.termCols; ++c)
      put(top + int(i), left + int(c), grey, false, std::string_view(&lines[i][c], 1));
  }
}

}  // namespace platform
