// The PC keyboard as the BIOS delivers it: a buffer of (scan code, character
// code) pairs, the shift flags and the Insert lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform {

// Shift flag bits as the BIOS reports them.
enum ShiftBits : uint8_t {
  kRightShift = 0x01,
  kLeftShift = 0x02,
  kCtrl = 0x04,
  kAlt = 0x08,
};

// Scan codes used by name across the program.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39,
                  kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65, kF8 = 66,
                  kF9 = 67, kF10 = 68, kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B,
                  kRight = 0x4D, kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53,
                  kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75, kAlt1 = 120, kAlt0 = 129;
}  // namespace scan

// Character codes of the keys that deliver a control character; the scan
// codes above name the keys themselves (Esc is scan 0x01, character 27).
constexpr uint8_t kBackspaceChar = 8, kTabChar = 9, kEnterChar = 13, kEscChar = 27;

struct KeyEvent {
  uint8_t scan = 0;
  uint8_t ch = 0;
  uint8_t shift = 0;  // ShiftBits held when the key was pressed
  bool operator==(const KeyEvent&) const = default;
};

// The key a typed character gives that the code page cannot hold, even as
// a nearest form of one character (€, ☃): scan code 0xFE, which no PC key
// has, and no character. A field being edited sounds the error beep for
// it; everywhere else it is a key nothing uses, ignored like any other.
constexpr KeyEvent kRefusedCharKey{0xFE, 0, 0};

class KeyboardBuffer {
 public:
  // A key arrives from the terminal. Ins toggles the Insert lock here, as
  // the BIOS does when the key is pressed.
  void push(KeyEvent k);
  bool empty() const { return keys_.empty(); }
  size_t size() const { return keys_.size(); }
  const KeyEvent& front() const { return keys_.front(); }
  KeyEvent pop();
  void clear() { keys_.clear(); }

  bool insertLock() const { return insertLock_; }
  void setInsertLock(bool on) { insertLock_ = on; }
  // Shift keys held now (as far as the terminal tells).
  uint8_t shiftFlags() const { return shiftFlags_; }
  void setShiftFlags(uint8_t f) { shiftFlags_ = f; }

 private:
  std::deque<KeyEvent> keys_;
  bool insertLock_ = false;
  uint8_t shiftFlags_ = 0;
};

// The PC scan code of the key that types character ch on a US keyboard:
// letters, digits and punctuation (shifted or not), space, Enter (13), Esc
// (27), Backspace (8), Tab (9), and Ctrl+letter (1 to 26) as its letter's
// key. 0 when the character has no key of its own. Pure.
uint8_t ScanCodeForChar(uint8_t ch);

}  // namespace platform
