#include "platform/keyboard.h"

namespace platform {

void KeyboardBuffer::push(KeyEvent k) {
  if (k.scan == scan::kIns && (k.ch == 0 || k.ch == 0xE0)) insertLock_ = !insertLock_;
  shiftFlags_ = k.shift;
  keys_.push_back(k);
}

KeyEvent KeyboardBuffer::pop() {
  KeyEvent k = keys_.front();
  keys_.pop_front();
  return k;
}

}  // namespace platform
