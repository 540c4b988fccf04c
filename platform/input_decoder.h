// Turns the bytes a terminal sends (UTF-8 or 8-bit text, escape sequences of the
// xterm, VT220, rxvt and Linux console kinds, mouse reports) into PC key
// events and mouse reports. Pure: no I/O; the caller passes the time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/keyboard.h"

namespace platform {

struct MouseReport {
  // kWheel: one notch of the wheel, up (wheel -1) or down (+1); the
  // buttons held stay as they were.
  enum Kind : uint8_t { kPress, kRelease, kDrag, kMove, kWheel };
  int col = 1, row = 1;  // terminal cell, 1-based
  uint16_t buttons = 0;  // MouseButtons held after this report
  Kind kind = kPress;
  int8_t wheel = 0;  // kWheel: -1 up, +1 down; else 0
  bool operator==(const MouseReport&) const = default;
};

struct InputEvent {
  // kRefused: a character was typed that the code page cannot hold, even
  // as a nearest form of one character; it gives no key of its own (the
  // terminal host passes it on as kRefusedCharKey).
  enum Type : uint8_t { kKey, kMouse, kRefused };
  Type type = kKey;
  KeyEvent key;
  MouseReport mouse;
};

class InputDecoder {
 public:
  // How long a lone Esc (or a sequence cut short) waits for the rest before
  // it counts as the Esc key (or is dropped).
  static constexpr int kEscWaitMs = 25;

  // Bytes read from the terminal at nowMs. Complete keys and reports become
  // events at once; an unfinished tail waits for more bytes or its time.
  void feed(std::string_view bytes, uint64_t nowMs);
  // Resolves an unfinished tail that has waited kEscWaitMs: a lone Esc
  // becomes the Esc key, a cut-off sequence is dropped.
  void flush(uint64_t nowMs);
  // Milliseconds until flush has work to do; -1 when nothing waits.
  int msUntilFlush(uint64_t nowMs) const;
  bool waiting() const { return !pending_.empty(); }

  // The terminal's character set for text; none (the default) is UTF-8.
  void setCharset(const Charset* cs) { charset_ = cs; }

  bool next(InputEvent* e);
  size_t eventCount() const { return events_.size(); }

 private:
  void decode(bool stale);
  size_t decodeOne(std::string_view s, bool stale, bool alt);
  size_t decodeEsc(std::string_view s, bool stale, bool alt);
  size_t decodeCsi(std::string_view s, bool stale, bool alt);
  size_t decodeLinuxFunctionKey(std::string_view s, bool stale, uint8_t altBit);
  size_t decodeSs3(std::string_view s, bool stale, bool alt);
  size_t decodeText(std::string_view s, bool stale, bool alt);
  size_t decodeX10Mouse(std::string_view s, bool stale);
  // The forms of mouse report: SGR press or motion, SGR release, and the
  // older X10 and urxvt forms, whose release does not name the button.
  enum MouseForm { kSgr, kSgrRelease, kLegacy };
  void mouse(int code, int col, int row, MouseForm form);
  void wheel(int8_t notch, int col, int row);
  void key(KeyEvent k);
  void refused();

  const Charset* charset_ = nullptr;
  std::string pending_;
  uint64_t lastBytesMs_ = 0;
  uint16_t held_ = 0;
  std::deque<InputEvent> events_;
};

}  // namespace platform
