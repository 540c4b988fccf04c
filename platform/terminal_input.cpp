#include "platform/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/machine.h"

namespace platform {

namespace {

constexpr int kScreenCols = TextScreen::kCols;
// Press, release and drag reports in the SGR form; off again in reverse.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

constexpr short kReadable = POLLIN | POLLHUP | POLLERR | POLLNVAL;

// The terminal's poll events after a wait of up to waitMs for input; 0
// when nothing came.
short TerminalEvents(int waitMs) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  return poll(&terminal, 1, waitMs) > 0 ? terminal.revents : 0;
}

}  // namespace

std::string_view MouseReportsOff() {
  return {kMouseOff, sizeof kMouseOff - 1};
}

std::string_view MouseReportsOn() {
  return {kMouseOn, sizeof kMouseOn - 1};
}

bool TerminalReportsMouse(const char* term, bool hasKmous, bool hasXm) {
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return false;
  // The Linux console lists kmous for its own mouse server but does not
  // send xterm reports.
  if (std::strncmp(term, "linux", 5) == 0) return false;
  return hasKmous || hasXm;
}

bool MouseMapper::map(const MouseReport& r, const ScreenPlacement& p, MouseAtCell* out) {
  int col = r.col - 1 - p.left;
  int row = r.row - 1 - p.top + p.firstShown;
  const bool inside =
      !p.tooSmall && col >= 0 && col < kScreenCols && row >= p.firstShown && row < p.rows;
  const uint16_t pressed = uint16_t(r.buttons & ~held_);
  held_ = r.buttons;
  if (inside) accepted_ |= pressed;
  accepted_ &= r.buttons;
  const uint16_t buttons = uint16_t(r.buttons & accepted_);
  if (!inside && buttons == 0 && delivered_ == 0) return false;
  if (p.rows <= 0) return false;
  out->col = std::clamp(col, 0, kScreenCols - 1);
  out->row = std::clamp(row, p.firstShown, p.rows - 1);
  out->buttons = buttons;
  delivered_ = buttons;
  return true;
}

void TerminalInput::begin(const Charset* charset, bool mouse) {
  mouse_ = mouse;
  clockSet_.start();
  if (mouse_) WriteFully(STDOUT_FILENO, kMouseOn, sizeof kMouseOn - 1);
  mouseMapper_.reset();
  decoder_ = InputDecoder{};
  decoder_.setCharset(charset);
}

void TerminalInput::end() {
  clockSet_.stop();
  if (mouse_) WriteFully(STDOUT_FILENO, kMouseOff, sizeof kMouseOff - 1);
}

// The clock is watched so that a wait for input also ends when the time
// jumps, and the program reads the clock again at once.
short TerminalInput::waitForInput(int waitMs, bool withTerminal) {
  pollfd fds[3] = {
      {signals_.wakeFd(), POLLIN, 0}, {clockSet_.fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  if (poll(fds, withTerminal ? 3 : 2, waitMs) <= 0) return 0;
  if (fds[1].revents & POLLIN) clockSet_.takeNotice();
  if (fds[0].revents & POLLIN) signals_.drainWake();
  return withTerminal ? fds[2].revents : 0;
}

bool TerminalInput::readAll(int waitMs) {
  if (decoder_.waiting()) waitMs = std::min(waitMs, decoder_.msUntilFlush(SystemMonotonicMs()));
  // Read what is there; a paste may fill several buffers.
  short ready = waitForInput(waitMs, true);
  for (int round = 0; round < 64 && (ready & kReadable); ++round) {
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) break;
    if (n <= 0) return false;
    decoder_.feed(std::string_view(buf, size_t(n)), SystemMonotonicMs());
    if (size_t(n) < sizeof buf) break;
    ready = TerminalEvents(0) & POLLIN;
  }
  if (decoder_.waiting()) decoder_.flush(SystemMonotonicMs());
  return true;
}

void TerminalInput::sleepLeavingInput(int waitMs) {
  waitForInput(waitMs, false);
}

// The terminal is in raw mode, so a read of one byte takes one byte: the
// bytes after the event stay queued in the terminal. Bytes that were
// already queued when a wait ended count as arriving at that moment,
// however long the reads of one byte take (a loaded machine), so that a
// key's sequence is never cut into a lone Esc and the rest.
bool TerminalInput::readOneEvent(int waitMs) {
  if (decoder_.waiting()) waitMs = std::min(waitMs, decoder_.msUntilFlush(SystemMonotonicMs()));
  // A key is a few bytes at most; a longer run without one is noise.
  short ready = waitForInput(waitMs, true);
  uint64_t arrived = SystemMonotonicMs();
  for (int n = 0; n < 256 && (ready & kReadable); ++n) {
    char c;
    ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) break;
    if (got <= 0) return false;
    decoder_.feed(std::string_view(&c, 1), arrived);
    if (decoder_.eventCount() > 0) break;
    ready = TerminalEvents(0);
    if (!(ready & kReadable) && decoder_.waiting()) {
      // The rest of a sequence may still come within the wait for a lone
      // Esc, counted from when its start arrived.
      ready = TerminalEvents(std::max(decoder_.msUntilFlush(SystemMonotonicMs()), 0));
      arrived = SystemMonotonicMs();
    }
  }
  if (decoder_.waiting() && decoder_.msUntilFlush(SystemMonotonicMs()) <= 0)
    decoder_.flush(SystemMonotonicMs());
  return true;
}

void TerminalInput::deliver(Machine& m, const ScreenPlacement& p) {
  InputEvent e;
  while (decoder_.next(&e)) {
    if (e.type == InputEvent::kMouse && e.mouse.kind == MouseReport::kWheel) {
      // The wheel counts wherever the pointer is, while the screen shows.
      if (!p.tooSmall && p.rows > 0) m.mouse.turnWheel(e.mouse.wheel);
    } else if (e.type == InputEvent::kMouse) {
      MouseAtCell at;
      if (mouseMapper_.map(e.mouse, p, &at)) m.mouse.report(at.col, at.row, at.buttons);
    } else if (e.type == InputEvent::kRefused) {
      // A typed character the code page cannot hold: the key that says so,
      // for a field to beep at when it reads it.
      if (!p.tooSmall) m.keyboard.push(kRefusedCharKey);
    } else if (!p.tooSmall) {
      m.keyboard.push(e.key);
    }
    // While the terminal is too small the screen cannot be seen, so keys
    // typed meanwhile are dropped rather than acted on blind.
  }
}

}  // namespace platform
