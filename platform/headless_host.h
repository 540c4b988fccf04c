// The headless console: scripted keys and mouse events, a settable clock
// that moves on by the time the program waits, and no terminal. Tests build
// a Machine on it and read the text screen cell by cell.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "platform/host.h"
#include "platform/keyboard.h"

namespace platform {

class HeadlessHost : public Host {
 public:
  // Mouse state to report from now on: 1-based cell and button bits.
  struct MouseStep {
    int col, row;
    uint16_t buttons;
  };
  // Lets the given milliseconds pass before the next step.
  struct ClockStep {
    int ms;
  };
  // Nothing arrives for the given milliseconds: each pump meanwhile sleeps
  // for its whole timeout (cut to what is left), as a quiet terminal lets
  // it. The number of pumps it takes is the number of wake-ups.
  struct IdleStep {
    int ms;
  };
  // A mouse report that arrives in the same pump as the one before it, as
  // one read from a terminal can bring a press and its release together.
  struct MouseJoined {
    MouseStep report;
  };
  // The mouse wheel turns by notches (negative up).
  struct WheelStep {
    int notches;
  };
  using Step = std::variant<KeyEvent, MouseStep, MouseJoined, ClockStep, IdleStep, WheelStep>;

  explicit HeadlessHost(bool mouse = true) : mouse_(mouse) {}

  // Script: each pump delivers the next step. Keys queued with keys() go in
  // one by one, so a program sees them as typed.
  void key(KeyEvent k) { steps_.push_back(k); }
  void key(uint8_t scan, uint8_t ch = 0, uint8_t shift = 0) { key(KeyEvent{scan, ch, shift}); }
  void text(const std::string& s);  // ordinary keys with their PC scan codes
  void mouseAt(int col, int row, uint16_t buttons) {
    steps_.push_back(MouseStep{col, row, buttons});
  }
  void mouseTogether(std::initializer_list<MouseStep> reports) {
    bool first = true;
    for (const MouseStep& r : reports) {
      if (first)
        steps_.push_back(r);
      else
        steps_.push_back(MouseJoined{r});
      first = false;
    }
  }
  void wheel(int notches) { steps_.push_back(WheelStep{notches}); }
  void wait(int ms) { steps_.push_back(ClockStep{ms}); }
  void idle(int ms) { steps_.push_back(IdleStep{ms}); }
  bool scriptDone() const { return steps_.empty(); }
  size_t stepsLeft() const { return steps_.size(); }
  void clearScript() { steps_.clear(); }

  void setNow(LocalDateTime t) {
    now_ = t;
    subSecondMs_ = t.millisecond;
  }
  // Pumps after the script ran out before the host gives up (a test that
  // forgot its ending key would otherwise never return).
  void setIdleLimit(uint64_t pumps) { idleLimit_ = pumps; }

  // Called at every pump with the machine as it is then, so tests can watch
  // the screen change step by step.
  std::function<void(const Machine&)> onPump;

  int beeps() const { return beeps_; }
  bool breakIgnored() const { return breakIgnored_; }
  uint64_t pumps() const { return pumps_; }

  void pump(Machine& m, int timeoutMs) override;
  LocalDateTime localNow() override {
    LocalDateTime t = now_;
    t.millisecond = subSecondMs_;
    return t;
  }
  // The virtual clock is the PC clock itself: the hours behind UTC are only
  // noted, for tests of what the program told the host.
  void setClockBehindUtc(int hours) override { clockBehindUtc_ = hours; }
  int clockBehindUtc() const { return clockBehindUtc_; }
  uint64_t monotonicMs() override { return ms_; }
  void beep() override { ++beeps_; }
  void setBreakIgnored(bool ignored) override { breakIgnored_ = ignored; }
  bool mouseAvailable() override { return mouse_; }
  bool monochrome() override { return monochrome_; }
  void setMonochrome(bool mono) { monochrome_ = mono; }

  // Moves the clock on, carrying into minutes, hours and days.
  void advance(int ms);

 private:
  bool mouse_;
  bool monochrome_ = false;
  std::deque<Step> steps_;
  LocalDateTime now_{2026, 12, 20, 12, 0, 0};
  uint64_t ms_ = 0;
  int subSecondMs_ = 0;
  int clockBehindUtc_ = 0;
  int beeps_ = 0;
  bool breakIgnored_ = false;
  uint64_t pumps_ = 0;
  uint64_t idlePumps_ = 0;
  uint64_t idleLimit_ = 2'000'000;
};

}  // namespace platform
