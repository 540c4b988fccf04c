#include "platform/headless_host.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/machine.h"

namespace platform {

namespace {

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[(m - 1) % 12];
}

}  // namespace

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
  if (ch >= 1 && ch <= 26) return ScanCodeForChar(uint8_t('a' + ch - 1));  // Ctrl+letter
  uint8_t s;
  if ((s = find(kRow1, 0x02)) || (s = find(kRow1s, 0x02))) return s;
  if ((s = find(kRow2, 0x10)) || (s = find(kRow2s, 0x10))) return s;
  if ((s = find(kRow3, 0x1E)) || (s = find(kRow3s, 0x1E))) return s;
  if ((s = find(kRow4, 0x2B)) || (s = find(kRow4s, 0x2B))) return s;
  return 0;
}

void HeadlessHost::text(const std::string& s) {
  for (unsigned char c : s) key(KeyEvent{ScanCodeForChar(c), c, 0});
}

void HeadlessHost::advance(int ms) {
  ms_ += uint64_t(ms);
  subSecondMs_ += ms;
  while (subSecondMs_ >= 1000) {
    subSecondMs_ -= 1000;
    if (++now_.second < 60) continue;
    now_.second = 0;
    if (++now_.minute < 60) continue;
    now_.minute = 0;
    if (++now_.hour < 24) continue;
    now_.hour = 0;
    if (++now_.day <= DaysInMonth(now_.year, now_.month)) continue;
    now_.day = 1;
    if (++now_.month <= 12) continue;
    now_.month = 1;
    ++now_.year;
  }
}

void HeadlessHost::pump(Machine& m, int timeoutMs) {
  ++pumps_;
  if (onPump) onPump(m);
  if (steps_.empty()) {
    if (++idlePumps_ > idleLimit_) throw std::runtime_error("headless script ran out of input");
    advance(timeoutMs > 0 ? timeoutMs : 1);
    return;
  }
  idlePumps_ = 0;
  if (auto* idle = std::get_if<IdleStep>(&steps_.front())) {
    const int slept = std::min(idle->ms, timeoutMs > 0 ? timeoutMs : 1);
    advance(slept);
    if ((idle->ms -= slept) <= 0) steps_.pop_front();
    return;
  }
  Step step = steps_.front();
  steps_.pop_front();
  if (auto* k = std::get_if<KeyEvent>(&step)) {
    m.keyboard.push(*k);
  } else if (auto* ms = std::get_if<MouseStep>(&step)) {
    m.mouse.report(ms->col - 1, ms->row - 1, ms->buttons);
    // Reports joined to this one come in the same pump.
    while (!steps_.empty() && std::holds_alternative<MouseJoined>(steps_.front())) {
      const MouseStep r = std::get<MouseJoined>(steps_.front()).report;
      steps_.pop_front();
      m.mouse.report(r.col - 1, r.row - 1, r.buttons);
    }
  } else if (auto* c = std::get_if<ClockStep>(&step)) {
    advance(c->ms);
  }
  advance(1);
}

}  // namespace platform
