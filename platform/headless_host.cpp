/*
 * Plays a queue of scripted steps into a Machine, one pump at a time, on a clock that moves only
 * when told to. Each pump calls onPump before it delivers anything, so a test sees the state left
 * by earlier input.
 */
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

void HeadlessHost::text(const std::string& s) {
  for (unsigned char c : s) key(KeyEvent{ScanCodeForChar(c), c, 0});
}

void HeadlessHost::advance(int ms) {
  ms_ += uint64_t(ms);
  subSecondMs_ += ms;
  // One round per whole second: 900 ms plus 1200 makes 2100, so two rounds run and 100 stays. Each
  // continue ends the carry for that second.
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
    // Even a zero timeout costs 1 ms, so a program polling for a time still reaches it.
    advance(timeoutMs > 0 ? timeoutMs : 1);
    return;
  }
  idlePumps_ = 0;
  // Shortened in place at the front of the queue: 50 ms with a timeout of 20 takes pumps of 20, 20
  // and 10.
  if (auto* idle = std::get_if<IdleStep>(&steps_.front())) {
    const int slept = std::min(idle->ms, timeoutMs > 0 ? timeoutMs : 1);
    advance(slept);
    if ((idle->ms -= slept) <= 0) steps_.pop_front();
    return;
  }
  // Copied because pop_front destroys the original.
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
  } else if (auto* w = std::get_if<WheelStep>(&step)) {
    m.mouse.turnWheel(w->notches);
  } else if (auto* c = std::get_if<ClockStep>(&step)) {
    advance(c->ms);
  }
  // Each step delivered here takes 1 ms, so a ClockStep of 500 moves the clock 501.
  advance(1);
}

}  // namespace platform
