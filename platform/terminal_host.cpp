#include "platform/terminal_host.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/machine.h"
#include "platform/monochrome.h"

namespace platform {

namespace {

constexpr int kScreenCols = TextScreen::kCols;
constexpr int kMinRows = 25;
// Press, release and drag reports in the SGR form; off again in reverse.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// What the signal handlers need, prepared by start(): nothing in a handler
// may allocate or call into ncurses, so the strings are ready-made.
struct SignalState {
  volatile sig_atomic_t active = 0;  // the terminal is ours and needs restoring
  volatile sig_atomic_t breakIgnored = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  int fd = STDIN_FILENO;
  termios saved{};    // the terminal as it was
  termios running{};  // the terminal as we run it
  char reset[512]{};  // mouse off, attributes reset, cursor shown, alternate screen left
  size_t resetLen = 0;
  char resume[512]{};  // alternate screen and mouse reports again after a suspend
  size_t resumeLen = 0;
  int wakeRead = -1, wakeWrite = -1;  // lets a signal end the wait in poll
};
SignalState g;

// What each signal the program takes over does while the terminal is ours.
enum class SignalRole {
  kEnd,     // ends the program: the terminal put back, then the signal's default action
  kCrash,   // the same for a crash or an abort, taken over even when ignored before
  kIgnore,  // a write past the file size limit fails with EFBIG, like a full disk
  kResize,
  kSuspend,
  kContinue,
};
struct HandledSignal {
  int sig;
  SignalRole role;
};
constexpr HandledSignal kHandledSignals[] = {
    {SIGINT, SignalRole::kEnd},      {SIGTERM, SignalRole::kEnd},
    {SIGHUP, SignalRole::kEnd},      {SIGQUIT, SignalRole::kEnd},
    {SIGPIPE, SignalRole::kEnd},     {SIGALRM, SignalRole::kEnd},
    {SIGUSR1, SignalRole::kEnd},     {SIGUSR2, SignalRole::kEnd},
    {SIGVTALRM, SignalRole::kEnd},   {SIGXCPU, SignalRole::kEnd},
    {SIGABRT, SignalRole::kCrash},   {SIGSEGV, SignalRole::kCrash},
    {SIGBUS, SignalRole::kCrash},    {SIGFPE, SignalRole::kCrash},
    {SIGILL, SignalRole::kCrash},    {SIGSYS, SignalRole::kCrash},
    {SIGXFSZ, SignalRole::kIgnore},  {SIGWINCH, SignalRole::kResize},
    {SIGTSTP, SignalRole::kSuspend}, {SIGCONT, SignalRole::kContinue},
};
struct sigaction gOldActions[std::size(kHandledSignals)];

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}

void Wake() {
  if (g.wakeWrite >= 0) {
    ssize_t ignored = write(g.wakeWrite, "", 1);
    (void)ignored;
  }
}

void RestoreFromSignal() {
  if (!g.active) return;
  WriteAll(STDOUT_FILENO, g.reset, g.resetLen);
  tcsetattr(g.fd, TCSADRAIN, &g.saved);
}

// Puts the terminal back, then lets the signal do what it does by default:
// end the program (with a core dump where that is the default). A fault
// raised again here ends the program before the faulting code runs again.
void OnFatal(int sig) {
  if (sig == SIGINT && g.breakIgnored) return;
  RestoreFromSignal();
  g.active = 0;
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnResize(int) {
  int e = errno;
  g.resized = 1;
  Wake();
  errno = e;
}

void OnSuspend(int) {
  int e = errno;
  RestoreFromSignal();
  // Stop for real with the default action, then take the terminal back.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  struct sigaction mine {};
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &mine, nullptr);
  if (g.active) {
    tcsetattr(g.fd, TCSADRAIN, &g.running);
    WriteAll(STDOUT_FILENO, g.resume, g.resumeLen);
  }
  g.resumed = 1;
  Wake();
  errno = e;
}

void OnContinue(int) {
  int e = errno;
  g.resized = 1;  // stopped from outside: the screen may be anything now
  Wake();
  errno = e;
}

void InstallSignals() {
  for (size_t i = 0; i < std::size(kHandledSignals); ++i) {
    const HandledSignal& h = kHandledSignals[i];
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    switch (h.role) {
      case SignalRole::kEnd:
      case SignalRole::kCrash:
        sa.sa_handler = OnFatal;
        break;
      case SignalRole::kIgnore:
        sa.sa_handler = SIG_IGN;
        break;
      case SignalRole::kResize:
        sa.sa_handler = OnResize;
        break;
      case SignalRole::kSuspend:
        sa.sa_handler = OnSuspend;
        break;
      case SignalRole::kContinue:
        sa.sa_handler = OnContinue;
        break;
    }
    sigaction(h.sig, &sa, &gOldActions[i]);
    // An ending signal that was ignored when the program started (nohup)
    // stays ignored.
    if (h.role == SignalRole::kEnd && !(gOldActions[i].sa_flags & SA_SIGINFO) &&
        gOldActions[i].sa_handler == SIG_IGN)
      sigaction(h.sig, &gOldActions[i], nullptr);
  }
}

void RestoreSignals() {
  for (size_t i = 0; i < std::size(kHandledSignals); ++i)
    sigaction(kHandledSignals[i].sig, &gOldActions[i], nullptr);
}

// no-color.org: NO_COLOR set to anything but the empty text turns colours off.
bool NoColourAsked() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

bool Capable(const char* s) {
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// Appends a terminfo string without its padding delays ($<...>).
void AppendCap(char* buf, size_t* len, size_t cap, const char* s) {
  if (!Capable(s)) return;
  for (; *s; ++s) {
    if (s[0] == '$' && s[1] == '<') {
      const char* end = std::strchr(s, '>');
      if (end) {
        s = end;
        continue;
      }
    }
    if (*len + 1 < cap) buf[(*len)++] = *s;
  }
}

void AppendText(char* buf, size_t* len, size_t cap, const char* s) {
  for (; *s; ++s)
    if (*len + 1 < cap) buf[(*len)++] = *s;
}

// The Linux console lists kmous for its own mouse server but does not send
// xterm reports.
bool TermNameLacksMouse(const char* term) {
  return !term || !*term || std::strcmp(term, "dumb") == 0 || std::strncmp(term, "linux", 5) == 0;
}

bool TermNameHasMouse(const char* term) {
  if (TermNameLacksMouse(term)) return false;
  static const char* kPrefixes[] = {"xterm",   "rxvt",  "screen",  "tmux",      "putty",
                                    "konsole", "gnome", "vte",     "alacritty", "kitty",
                                    "foot",    "st-",   "wezterm", "mintty",    "iterm"};
  for (const char* p : kPrefixes)
    if (std::strncmp(term, p, std::strlen(p)) == 0) return true;
  return false;
}

// PC colour order (black blue green cyan red magenta brown grey) to curses.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalHost::~TerminalHost() {
  stop();
}

bool TerminalHost::start(std::string* error) {
  if (started_) return true;
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return fail("ORLX needs a terminal: standard input and output must be a terminal");
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0)
    return fail("ORLX needs a full-screen terminal, and TERM is \"" +
                std::string(term ? term : "") + "\"");
  charset_ = LocaleCharset();
  if (tcgetattr(STDIN_FILENO, &g.saved) != 0) return fail("cannot read the terminal settings");
  g.fd = STDIN_FILENO;
  g.running = g.saved;

  int pipeFds[2];
  if (pipe(pipeFds) != 0) return fail("cannot set up the terminal input");
  for (int fd : pipeFds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  g.wakeRead = pipeFds[0];
  g.wakeWrite = pipeFds[1];
  auto closePipe = [] {
    close(g.wakeRead);
    close(g.wakeWrite);
    g.wakeRead = g.wakeWrite = -1;
  };

  // Our handlers go in first, so that ncurses leaves these signals to us.
  InstallSignals();
  SCREEN* scr = newterm(nullptr, stdout, stdin);
  if (!scr) {
    RestoreSignals();
    closePipe();
    return fail("the terminal type \"" + std::string(term) + "\" is not known");
  }
  set_term(scr);
  if (!Capable(tigetstr("cup"))) {
    endwin();
    delscreen(scr);
    tcsetattr(g.fd, TCSADRAIN, &g.saved);
    RestoreSignals();
    closePipe();
    return fail("the terminal \"" + std::string(term) + "\" cannot show a full screen");
  }
  screen_ = scr;
  for (int c = 0; c < 128; ++c) lineDrawing_[size_t(c)] = (acs_map[c] & A_ALTCHARSET) != 0;

  mouse_ = !TermNameLacksMouse(term) && (Capable(tigetstr("kmous")) || TermNameHasMouse(term));
  g.resetLen = 0;
  if (mouse_) AppendText(g.reset, &g.resetLen, sizeof g.reset, kMouseOff);
  AppendCap(g.reset, &g.resetLen, sizeof g.reset, tigetstr("sgr0"));
  AppendCap(g.reset, &g.resetLen, sizeof g.reset, tigetstr("cnorm"));
  if (Capable(tigetstr("rmcup"))) {
    AppendCap(g.reset, &g.resetLen, sizeof g.reset, tigetstr("rmcup"));
  } else {
    // No alternate screen: go below the picture so later text stays readable.
    AppendCap(g.reset, &g.resetLen, sizeof g.reset, tparm(tigetstr("cup"), LINES - 1, 0));
    AppendText(g.reset, &g.resetLen, sizeof g.reset, "\r\n");
  }
  g.resumeLen = 0;
  AppendCap(g.resume, &g.resumeLen, sizeof g.resume, tigetstr("smcup"));
  if (mouse_) AppendText(g.resume, &g.resumeLen, sizeof g.resume, kMouseOn);

  // From here on a signal puts the terminal back.
  g.breakIgnored = 0;
  g.resized = 0;
  g.resumed = 0;
  g.active = 1;

  raw();  // Ctrl+C, Ctrl+S, Ctrl+Z and the rest arrive as keys
  noecho();
  nonl();
  typeahead(-1);  // input is ours to read: ncurses must not look at it while drawing
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  setUpColours();
  def_prog_mode();
  sendFramesWhole();
  tcgetattr(g.fd, &g.running);
  watchClock();
  if (mouse_) WriteAll(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
  started_ = true;
  fullRedraw_ = true;
  layout_ = Layout{};
  cursorShape_ = -1;
  cursorY_ = cursorX_ = -1;
  mouseHeld_ = mouseAccepted_ = mouseDelivered_ = 0;
  decoder_ = InputDecoder{};
  decoder_.setCharset(&charset_);
  return true;
}

void TerminalHost::stop() {
  if (!started_) return;
  unwatchClock();
  if (mouse_) WriteAll(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
  curs_set(1);
  endwin();  // attributes, cursor, alternate screen, terminal modes
  delscreen(static_cast<SCREEN*>(screen_));
  screen_ = nullptr;
  std::fflush(stdout);
  tcsetattr(g.fd, TCSADRAIN, &g.saved);
  g.active = 0;
  RestoreSignals();
  close(g.wakeRead);
  close(g.wakeWrite);
  g.wakeRead = g.wakeWrite = -1;
  started_ = false;
}

void TerminalHost::setUpColours() {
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

void TerminalHost::handleSignals() {
  if (g.resumed) {
    g.resumed = 0;
    g.resized = 1;
    // The suspend reset the cursor to normal and the attributes: bring
    // ncurses' idea of both in line with the terminal.
    curs_set(1);
    cursorShape_ = 1;
    vidattr(A_BOLD);
    vidattr(A_NORMAL);
  }
  if (g.resized) {
    g.resized = 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    fullRedraw_ = true;
  }
}

// The wake pipe is non-blocking and written with one byte: a wake from a
// worker thread, like one from a signal, only ends the poll.
void TerminalHost::wake() {
  Wake();
}

void TerminalHost::pump(Machine& m, int timeoutMs) {
  if (!started_) {
    // No terminal (it was given back): still wait, so that callers looping
    // for a key do not spin.
    poll(nullptr, 0, std::max(timeoutMs, 0));
    return;
  }
  handleSignals();
  present(m.screen);
  int wait = std::max(timeoutMs, 0);
  if (decoder_.waiting()) wait = std::min(wait, decoder_.msUntilFlush(monotonicMs()));
  readInput(wait);
  if (decoder_.waiting()) decoder_.flush(monotonicMs());
  deliver(m);
}

// ncurses hands a frame to the terminal in pieces, one write for every
// cursor move, until the screen has once come back from endwin. Going out
// and back in before anything is drawn makes every later frame one write.
void TerminalHost::sendFramesWhole() {
  wrefresh(stdscr);
  endwin();
  wrefresh(stdscr);
}

// A timer on the system clock, armed for the far future, that the kernel
// cancels whenever the clock is set: its descriptor turns readable, so a
// wait for input also ends when the time jumps and the program reads the
// clock again at once. Without it (an old kernel) waits end on time only.
void TerminalHost::watchClock() {
  if (clockFd_ < 0) clockFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (clockFd_ < 0) return;
  itimerspec far{};
  far.it_value.tv_sec = time(nullptr) + 10L * 366 * 24 * 3600;
  if (timerfd_settime(clockFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0)
    unwatchClock();
}

void TerminalHost::unwatchClock() {
  if (clockFd_ >= 0) close(clockFd_);
  clockFd_ = -1;
}

void TerminalHost::readInput(int waitMs) {
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {g.wakeRead, POLLIN, 0}, {clockFd_, POLLIN, 0}};
  if (poll(fds, 3, waitMs) <= 0) return;  // timed out, or a signal came
  takeNotices(fds[1], fds[2]);
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) return;
  // Read what is there; a paste may fill several buffers.
  for (int round = 0; round < 64; ++round) {
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
      // The terminal is gone: end as a hang-up does.
      stop();
      Machine::endProgram(128 + SIGHUP);
    }
    decoder_.feed(std::string_view(buf, size_t(n)), monotonicMs());
    if (size_t(n) < sizeof buf) return;
    pollfd more{STDIN_FILENO, POLLIN, 0};
    if (poll(&more, 1, 0) <= 0 || !(more.revents & POLLIN)) return;
  }
}

void TerminalHost::takeNotices(const pollfd& wake, const pollfd& clock) {
  if (clock.revents & POLLIN) {
    // The clock was set: take the notice and arm the timer again.
    uint64_t expiries;
    ssize_t ignored = read(clockFd_, &expiries, sizeof expiries);
    (void)ignored;
    watchClock();
  }
  if (wake.revents & POLLIN) {
    char drain[64];
    while (read(g.wakeRead, drain, sizeof drain) > 0) {
    }
  }
}

void TerminalHost::pumpSparing(Machine& m, int timeoutMs, Take take) {
  if (take == Take::kAll || !started_) return pump(m, timeoutMs);
  handleSignals();
  present(m.screen);
  if (take == Take::kNone) return sleepLeavingInput(std::max(timeoutMs, 0));
  readOneEvent(std::max(timeoutMs, 0));
  deliver(m);
}

void TerminalHost::sleepLeavingInput(int waitMs) {
  pollfd fds[2] = {{g.wakeRead, POLLIN, 0}, {clockFd_, POLLIN, 0}};
  if (poll(fds, 2, waitMs) > 0) takeNotices(fds[0], fds[1]);
}

// The terminal is in raw mode, so a read of one byte takes one byte: the
// bytes after the event stay queued in the terminal.
void TerminalHost::readOneEvent(int waitMs) {
  if (decoder_.waiting()) waitMs = std::min(waitMs, decoder_.msUntilFlush(monotonicMs()));
  pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0}, {g.wakeRead, POLLIN, 0}, {clockFd_, POLLIN, 0}};
  if (poll(fds, 3, waitMs) > 0) {
    takeNotices(fds[1], fds[2]);
    // A key is a few bytes at most; a longer run without one is noise.
    for (int n = 0; n < 256 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)); ++n) {
      char c;
      ssize_t got = read(STDIN_FILENO, &c, 1);
      if (got < 0 && errno == EINTR) break;
      if (got <= 0) {
        stop();  // the terminal is gone: end as a hang-up does
        Machine::endProgram(128 + SIGHUP);
      }
      decoder_.feed(std::string_view(&c, 1), monotonicMs());
      if (decoder_.eventCount() > 0) break;
      // The rest of a sequence comes with its start, or within the wait
      // for a lone Esc.
      pollfd more{STDIN_FILENO, POLLIN, 0};
      const int rest = decoder_.waiting() ? std::max(decoder_.msUntilFlush(monotonicMs()), 0) : 0;
      if (poll(&more, 1, rest) <= 0) break;
      fds[0].revents = more.revents;
    }
  }
  if (decoder_.waiting() && decoder_.msUntilFlush(monotonicMs()) <= 0)
    decoder_.flush(monotonicMs());
}

void TerminalHost::deliver(Machine& m) {
  InputEvent e;
  while (decoder_.next(&e)) {
    if (e.type == InputEvent::kMouse) {
      deliverMouse(m, e.mouse);
    } else if (e.type == InputEvent::kRefused) {
      // A typed character the code page cannot hold gives no key: the
      // error beep says it was not taken.
      if (!layout_.tooSmall) m.beep();
    } else if (!layout_.tooSmall) {
      m.keyboard.push(e.key);
    }
    // While the terminal is too small the screen cannot be seen, so keys
    // typed meanwhile are dropped rather than acted on blind.
  }
}

void TerminalHost::deliverMouse(Machine& m, const MouseReport& r) {
  const Layout& l = layout_;
  int col = r.col - 1 - l.left;
  int row = r.row - 1 - l.top + l.firstShown;
  bool inside = !l.tooSmall && col >= 0 && col < kScreenCols && row >= l.firstShown && row < l.rows;
  // Only buttons pressed on the screen count; a report outside it goes in
  // (pulled to the edge) only while such a button is down or to let go of it.
  uint16_t pressed = uint16_t(r.buttons & ~mouseHeld_);
  mouseHeld_ = r.buttons;
  if (inside) mouseAccepted_ |= pressed;
  mouseAccepted_ &= r.buttons;
  uint16_t buttons = uint16_t(r.buttons & mouseAccepted_);
  if (!inside && buttons == 0 && mouseDelivered_ == 0) return;
  if (l.rows <= 0) return;
  col = std::clamp(col, 0, kScreenCols - 1);
  row = std::clamp(row, l.firstShown, l.rows - 1);
  m.mouse.report(col, row, buttons);
  mouseDelivered_ = buttons;
}

void TerminalHost::present(const TextScreen& s) {
  Layout l;
  l.termRows = LINES;
  l.termCols = COLS;
  l.rows = s.rows();
  l.tooSmall = l.termCols < kScreenCols || l.termRows < kMinRows;
  int shownRows = std::min(l.rows, l.termRows);
  l.firstShown = l.rows - shownRows;
  l.top = std::max(0, (l.termRows - shownRows) / 2);
  l.left = std::max(0, (l.termCols - kScreenCols) / 2);

  bool full = fullRedraw_ || !(l == layout_);
  bool dirty = full;
  if (full) {
    layout_ = l;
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

void TerminalHost::drawCell(int y, int x, Cell c) {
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
      const MonoLook look = MonochromeLook(c.attr);
      if (look.bold) at |= A_BOLD;
      if (look.reverse) at |= A_REVERSE;
      if (look.underline) at |= A_UNDERLINE;
      if (look.hidden) ch = ' ';
      break;
    }
  }
  const Glyph& g = charset_.glyph(ch);
  if (g.kind == Glyph::kLine && lineDrawing_[uint8_t(g.line)]) {
    mvwaddch(stdscr, y, x, NCURSES_ACS(g.line) | at | COLOR_PAIR(pair));
    return;
  }
  wchar_t text[2] = {wchar_t(g.ch), 0};
  cchar_t cc;
  setcchar(&cc, text, at, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &cc);
}

void TerminalHost::drawTooSmall() {
  char size[64];
  std::snprintf(size, sizeof size, "(this one has %d x %d)", layout_.termCols, layout_.termRows);
  // Each sentence word-wrapped to the terminal's width, all centred.
  const size_t width = size_t(std::max(1, layout_.termCols));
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
  int top = std::max(0, (layout_.termRows - int(lines.size())) / 2);
  for (size_t i = 0; i < lines.size() && top + int(i) < layout_.termRows; ++i) {
    int left = std::max(0, (layout_.termCols - int(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + int(i), left, lines[i].c_str(), layout_.termCols - left);
  }
  wattrset(stdscr, A_NORMAL);
}

LocalDateTime PcClockAt(int64_t unixSeconds, int millisecond, int hoursBehindUtc) {
  const time_t t = time_t(unixSeconds - int64_t(hoursBehindUtc) * 3600);
  tm u{};
  gmtime_r(&t, &u);
  return LocalDateTime{u.tm_year + 1900, u.tm_mon + 1,           u.tm_mday,  u.tm_hour,
                       u.tm_min,         std::min(u.tm_sec, 59), millisecond};
}

// The PC clock comes from the system's UTC, not from its local time: the
// zone named on the command line decides the hours, so the slots of Track
// Mode are the true UTC ones on a machine set to any zone.
LocalDateTime TerminalHost::localNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return PcClockAt(int64_t(ts.tv_sec), int(ts.tv_nsec / 1'000'000), clockBehindUtc_);
}

uint64_t TerminalHost::monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1'000'000;
}

void TerminalHost::beep() {
  if (started_) ::beep();
}

void TerminalHost::setBreakIgnored(bool ignored) {
  g.breakIgnored = ignored ? 1 : 0;
}

bool TerminalHost::monochrome() {
  return started_ ? colours_ == Colours::kMono : NoColourAsked();
}

bool TerminalHost::mouseAvailable() {
  if (started_) return mouse_;
  return TermNameHasMouse(std::getenv("TERM"));
}

}  // namespace platform
