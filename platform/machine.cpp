#include "platform/machine.h"

#include <algorithm>
#include <cstdio>

namespace platform {

Machine::Machine(Host& h, Disk& d, int emsPages) : host(h), disk(d), ems(emsPages) {
  mouse.setAvailable(host.mouseAvailable());
}

bool Machine::peekKey(KeyEvent* k, int restMs) {
  // One look at the terminal that sleeps when nothing is there: an
  // arriving key, mouse report or signal ends the wait at once. A held
  // mouse button does not shorten it: only a caller that repeats something
  // while a button stays down asks for a short rest.
  if (keyboard.empty()) look(restMs, Host::Take::kAll);
  if (keyboard.empty()) return false;
  if (k) *k = keyboard.front();
  return true;
}

bool Machine::peekOneKey(KeyEvent* k, int restMs) {
  if (keyboard.empty()) look(restMs, Host::Take::kOneEvent);
  if (keyboard.empty()) return false;
  if (k) *k = keyboard.front();
  return true;
}

KeyEvent Machine::readKey() {
  while (keyboard.empty()) look(kRestMs, Host::Take::kAll);
  return keyboard.pop();
}

uint16_t Machine::readMouse(int* x, int* y) {
  look(keyboard.empty() ? kIdleWaitMs : 0, Host::Take::kAll);
  return mouse.position(x, y);
}

std::string Machine::dateText() {
  LocalDateTime t = host.localNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

std::string Machine::timeText() {
  LocalDateTime t = host.localNow();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

int Machine::msPastLocalHour() {
  LocalDateTime t = host.localNow();
  return (t.minute * 60 + t.second) * 1000 + t.millisecond;
}

uint32_t Machine::ticks() {
  return uint32_t(host.monotonicMs() * 10 / 549);
}

// Both waits sleep on the host for the whole time left; a wake-up before
// the end (input, a signal) only takes them round once more.
// The key that ends a wait is taken alone and a pause takes none: keys
// typed ahead stay in the terminal, and after the last wait of the program
// they reach the shell.
bool Machine::waitForKey(int ms) {
  const uint64_t end = host.monotonicMs() + uint64_t(ms > 0 ? ms : 0);
  for (;;) {
    if (!keyboard.empty()) return true;
    uint64_t now = host.monotonicMs();
    if (now >= end) return false;
    look(int(std::min<uint64_t>(end - now, kRestMs)), Host::Take::kOneEvent);
  }
}

void Machine::pause(int ms) {
  const uint64_t end = host.monotonicMs() + uint64_t(ms > 0 ? ms : 0);
  host.pumpSparing(*this, 0, Host::Take::kNone);
  for (uint64_t now = host.monotonicMs(); now < end; now = host.monotonicMs()) {
    // Input that arrives meanwhile waits for the next look; the pause goes
    // on to its end.
    host.pumpSparing(*this, int(std::min<uint64_t>(end - now, kRestMs)), Host::Take::kNone);
  }
}

void Machine::look(int timeoutMs, Host::Take take) {
  if (onLook) onLook();
  if (take == Host::Take::kAll)
    host.pump(*this, timeoutMs);
  else
    host.pumpSparing(*this, timeoutMs, take);
  if (onLook) onLook();
}

void Machine::ttyWrite(std::string_view text) {
  screen.ttyWrite(text);
  const int bells = screen.takeBells();
  // What the screen holds is shown before the bells ring, not after them.
  if (bells > 0) present();
  for (int b = bells; b > 0; --b) host.beep();
}

void Machine::endProgram(int code, std::string message, std::string context) {
  throw ProgramExit{code, std::move(message), std::move(context)};
}

}  // namespace platform
