// The PC the program runs on: text screen, keyboard, mouse driver, expanded
// memory, clock and disk, with the BIOS-like services the program calls. Every
// wait sleeps on the host until input arrives or its time is up: an empty
// look at the keyboard waits for input as long as its caller allows, since
// nothing on the screen changes until something comes in.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "platform/expanded_memory.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/text_screen.h"

namespace platform {

// Thrown to end the program: main puts the terminal back and prints the
// message (if any) so that it stays readable. A failed file operation also
// says what was being done to which file ("cannot write ORLX.TXT"), which
// is printed before the message.
struct ProgramExit {
  int code = 0;
  std::string message;
  std::string context;
};

class Machine {
 public:
  // The pace of the loops that follow a held mouse button where it repeats
  // something without new input: the scroll bar's arrows, and the pick box
  // while its bar steps. Every other wait rests as with no button held.
  static constexpr int kIdleWaitMs = 20;
  // The longest one wait for input sleeps when nothing else bounds it.
  static constexpr int kRestMs = 60'000;

  // A machine on a host and a disk, both its owner's, which outlive it,
  // with emsPages free pages of expanded memory.
  Machine(Host& host, Disk& disk, int emsPages);

  Host& host;
  Disk& disk;  // what every file operation of the run works on
  TextScreen screen;
  KeyboardBuffer keyboard;
  MouseDriver mouse;
  ExpandedMemory ems;
  // Called, when set, just before and just after each wait for input of
  // the keyboard and mouse services below, on the program's thread: what
  // comes in by itself (a rig's answer, which ends the wait) is drawn
  // there and shows at the next look. It may change the screen and must
  // not take input.
  std::function<void()> onLook;

  // Keyboard services. peekKey looks without taking the key; when the
  // buffer is empty it first waits for input, up to restMs. readKey waits
  // for a key.
  bool peekKey(KeyEvent* k, int restMs = kRestMs);
  // As peekKey, but the look at the terminal takes one key's worth of its
  // input (or one mouse report): what was typed after it stays unread
  // there until the next look, and reaches the shell if the program ends
  // first.
  bool peekOneKey(KeyEvent* k, int restMs = kRestMs);
  KeyEvent readKey();
  // Mouse position and buttons, after a wait for input of up to
  // kIdleWaitMs (none while a key is queued): the pace of the scroll bar's
  // loops, which follow a held button.
  uint16_t readMouse(int* x, int* y);

  // Clock: local date "mm-dd-yyyy", local time "hh:mm:ss", timer ticks of
  // about 55 ms since the machine started.
  std::string dateText();
  std::string timeText();
  uint32_t ticks();
  uint64_t milliseconds() { return host.monotonicMs(); }
  // Milliseconds since the local clock's last full hour, in one reading.
  int msPastLocalHour();
  // Waits ms milliseconds, or less when a key arrives (the key stays in the
  // buffer; input after it stays unread). Returns whether a key ended the
  // wait.
  bool waitForKey(int ms);
  // Waits ms milliseconds while keeping the screen shown; keys typed
  // meanwhile stay unread until the next look for input.
  void pause(int ms);

  // The display the video services report: monochrome when the host shows
  // no colours, else colour.
  bool monochromeDisplay() { return host.monochrome(); }

  // Plain screen output at the cursor; BEL rings the bell, once the screen
  // as it is before the bells is shown.
  void ttyWrite(std::string_view text);
  void beep() { host.beep(); }
  // Shows the screen now, without taking input.
  void present() { host.pumpSparing(*this, 0, Host::Take::kNone); }

  [[noreturn]] static void endProgram(int code, std::string message = {}, std::string context = {});

 private:
  // One pump of the host for input, with onLook around it.
  void look(int timeoutMs, Host::Take take);
};

}  // namespace platform
