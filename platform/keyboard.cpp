/*
 * Queues key events in arrival order and finds a character's scan code from its place in a
 * keyboard row. Insert lock and shift flags change on push, not pop, so they may run ahead of the
 * key being read.
 */
#include "platform/keyboard.h"

namespace platform {

void KeyboardBuffer::push(KeyEvent k) {
  // Ins scan with a real character, such as a keypad '0', leaves the lock alone.
  if (k.scan == scan::kIns && (k.ch == 0 || k.ch == 0xE0)) insertLock_ = !insertLock_;
  shiftFlags_ = k.shift;
  keys_.push_back(k);
}

KeyEvent KeyboardBuffer::pop() {
  // The queue must not be empty here; callers check empty() first.
  KeyEvent k = keys_.front();
  keys_.pop_front();
  return k;
}

uint8_t ScanCodeForChar(uint8_t ch) {
  // Rows of the PC keyboard, unshifted and shifted, from scan code 0x02 on.
  static const char* kRow1 = "1234567890-=";
  static const char* kRow1s = "!@#$%^&*()_+";
  static const char* kRow2 = "qwertyuiop[]";
  static const char* kRow3 = "asdfghjkl;'`";
  static const char* kRow3s = "ASDFGHJKL:\"~";
  static const char* kRow4 = "\\zxcvbnm,./";
  static const char* kRow4s = "|ZXCVBNM<>?";
  static const char* kRow2s = "QWERTYUIOP{}";
  auto find = [ch](const char* row, uint8_t first) -> uint8_t {
    for (int i = 0; row[i]; ++i)
      if (uint8_t(row[i]) == ch) return uint8_t(first + i);
    return 0;
  };
  if (ch == ' ') return 0x39;
  if (ch == 13) return 0x1C;
  if (ch == 27) return 0x01;
  if (ch == 8) return 0x0E;
  if (ch == 9) return 0x0F;
  // Must follow the tests for 8, 9 and 13, which lie in this range too. Character 3 becomes 'c',
  // index 3 of kRow4, giving 0x2B + 3 = 0x2E.
  if (ch >= 1 && ch <= 26) return ScanCodeForChar(uint8_t('a' + ch - 1));  // Ctrl+letter
  uint8_t s;
  // Zero can mean "not in this row" because no row starts at scan code 0.
  if ((s = find(kRow1, 0x02)) || (s = find(kRow1s, 0x02))) return s;
  if ((s = find(kRow2, 0x10)) || (s = find(kRow2s, 0x10))) return s;
  if ((s = find(kRow3, 0x1E)) || (s = find(kRow3s, 0x1E))) return s;
  if ((s = find(kRow4, 0x2B)) || (s = find(kRow4s, 0x2B))) return s;
  return 0;
}

}  // namespace platform
