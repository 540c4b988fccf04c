#include "platform/terminal_display.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/monochrome.h"

namespace platform {

namespace {

constexpr int kScreenCols = TextScreen::kCols;
constexpr int kMinRows = 25;

// PC colour order (black blue green cyan red magenta brown grey) to curses.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool Capable(const char* s) {
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// Appends a terminfo string without its padding delays ($<...>).
void AppendCap(std::string* to, const char* s) {
  if (!Capable(s)) return;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end) {
        s = end;
        continue;
      }
    }
    to->push_back(*s);
  }
}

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
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (!scr) return Opened::kUnknownType;
  set_term(scr);
  if (!Capable(tigetstr("cup"))) {
    endwin();
    delscreen(scr);
    return Opened::kNoFullScreen;
  }
  screen_ = scr;
  charset_ = charset;
  for (int c = 0; c < 128; ++c) lineDrawing_[size_t(c)] = (acs_map[c] & A_ALTCHARSET) != 0;
  fullRedraw_ = true;
  placement_ = ScreenPlacement{};
  cursorShape_ = -1;
  cursorY_ = cursorX_ = -1;
  return Opened::kOk;
}

bool TerminalDisplay::hasCapability(const char* name) const {
  return Capable(tigetstr(name));
}

std::string TerminalDisplay::restoreSequence() const {
  std::string s;
  AppendCap(&s, tigetstr("sgr0"));
  AppendCap(&s, tigetstr("cnorm"));
  if (Capable(tigetstr("rmcup"))) {
    AppendCap(&s, tigetstr("rmcup"));
  } else {
    // No alternate screen: go below the picture so later text stays readable.
    AppendCap(&s, tparm(tigetstr("cup"), LINES - 1, 0));
    s += "\r\n";
  }
  return s;
}

std::string TerminalDisplay::resumeSequence() const {
  std::string s;
  AppendCap(&s, tigetstr("smcup"));
  return s;
}

void TerminalDisplay::configure() {
  raw();  // Ctrl+C, Ctrl+S, Ctrl+Z and the rest arrive as keys
  noecho();
  nonl();
  typeahead(-1);  // input is ours to read: ncurses must not look at it while drawing
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  setUpColours();
  def_prog_mode();
  sendFramesWhole();
}

void TerminalDisplay::close() {
  curs_set(1);
  endwin();  // attributes, cursor, alternate screen, terminal modes
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  std::fflush(stdout);
}

void TerminalDisplay::setUpColours() {
  colours_ = Colours::kMono;
  if (NoColourAsked() || !has_colors() || start_color() != OK) return;
  int perBackground;
  if (COLORS >= 16 && COLOR_PAIRS >= 8 * 16) {
    colours_ = Colours::k16;
    perBackground = 16;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
    colours_ = Colours::k8;
    perBackground = 8;
  } else {
    return;
  }
  // Pair bg * perBackground + fg; pair 0 (black on black) is the default
  // colours, which also fill the terminal around the screen.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < perBackground; ++fg) {
      int pair = bg * perBackground + fg;
      if (pair == 0) continue;
      short f = short(kCursesColour[fg & 7] + (fg & 8));
      init_pair(short(pair), f, kCursesColour[bg]);
    }
  }
}

void TerminalDisplay::beep() {
  ::beep();
}

void TerminalDisplay::afterResume() {
  curs_set(1);
  cursorShape_ = 1;
  vidattr(A_BOLD);
  vidattr(A_NORMAL);
}

void TerminalDisplay::afterResize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resizeterm(ws.ws_row, ws.ws_col);
  clearok(curscr, TRUE);
  fullRedraw_ = true;
}

// ncurses hands a frame to the terminal in pieces, one write for every
// cursor move, until the screen has once come back from endwin. Going out
// and back in before anything is drawn makes every later frame one write.
void TerminalDisplay::sendFramesWhole() {
  wrefresh(stdscr);
  endwin();
  wrefresh(stdscr);
}

void TerminalDisplay::present(const TextScreen& s) {
  const ScreenPlacement l = PlaceScreen(LINES, COLS, s.rows());

  bool full = fullRedraw_ || !(l == placement_);
  bool dirty = full;
  if (full) {
    placement_ = l;
    fullRedraw_ = false;
    shown_.assign(s.memorySize(), 0);
    werase(stdscr);
  }
  if (l.tooSmall) {
    if (full) drawTooSmall();
    if (cursorShape_ != 0) curs_set(0);
    cursorShape_ = 0;
    if (dirty) wrefresh(stdscr);
    return;
  }

  // Video memory as last drawn; when nothing changed, nothing is compared
  // cell by cell (an idle program presents about a hundred times a second).
  const uint8_t* mem = s.memory();
  const size_t first = size_t(l.firstShown) * kScreenCols * 2;
  const size_t bytes = s.memorySize();
  if (full || std::memcmp(shown_.data() + first, mem + first, bytes - first) != 0) {
    for (int r = l.firstShown; r < l.rows; ++r) {
      for (int c = 0; c < kScreenCols; ++c) {
        size_t i = 2 * (size_t(r) * kScreenCols + size_t(c));
        if (!full && shown_[i] == mem[i] && shown_[i + 1] == mem[i + 1]) continue;
        shown_[i] = mem[i];
        shown_[i + 1] = mem[i + 1];
        drawCell(l.top + r - l.firstShown, l.left + c, Cell{mem[i], mem[i + 1]});
        dirty = true;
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
    int y = l.top + row - l.firstShown, x = l.left + col;
    if (y != cursorY_ || x != cursorX_) dirty = true;
    cursorY_ = y;
    cursorX_ = x;
    wmove(stdscr, y, x);
  }
  if (dirty) wrefresh(stdscr);
  if (shape != cursorShape_) {
    curs_set(shape);
    cursorShape_ = shape;
  }
}

void TerminalDisplay::drawCell(int y, int x, Cell c) {
  const uint8_t fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
  attr_t at = (c.attr & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  uint8_t ch = c.ch;
  switch (colours_) {
    case Colours::k16:
      pair = short(bg * 16 + fg);
      break;
    case Colours::k8:
      pair = short(bg * 8 + (fg & 7));
      if (fg & 8) at |= A_BOLD;
      break;
    case Colours::kMono: {
      const MonoLook look = MonochromeCellLook(c.ch, c.attr);
      if (look.bold) at |= A_BOLD;
      if (look.reverse) at |= A_REVERSE;
      if (look.underline) at |= A_UNDERLINE;
      if (look.hidden) ch = ' ';
      break;
    }
  }
  const Glyph& g = charset_->glyph(ch);
  if (g.kind == Glyph::kLine && lineDrawing_[uint8_t(g.line)]) {
    mvwaddch(stdscr, y, x, NCURSES_ACS(g.line) | at | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {wchar_t(g.ch), 0};
  cchar_t cc;
  setcchar(&cc, text, at, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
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
  wattrset(stdscr, colours_ == Colours::kMono ? A_NORMAL : COLOR_PAIR(7));
  int top = std::max(0, (placement_.termRows - int(lines.size())) / 2);
  for (size_t i = 0; i < lines.size() && top + int(i) < placement_.termRows; ++i) {
    int left = std::max(0, (placement_.termCols - int(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + int(i), left, lines[i].c_str(), placement_.termCols - left);
  }
  wattrset(stdscr, A_NORMAL);
}

}  // namespace platform
