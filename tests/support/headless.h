// A whole machine and program on the headless console, for tests that drive
// screens through scripted keys and read the text screen back.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "screen/program_state.h"
#include "ui/screen_output.h"
#include "ui/toolkit_init.h"

namespace testing_support {

struct Headless {
  explicit Headless(int emsPages = 2048, bool mouse = true)
      : host(mouse), machine(host, disk, emsPages), program(machine) {}

  // Runs InitToolkit as start-up does.
  void initToolkit() { ui::InitToolkit(program.tk, program.ui); }

  // Characters of screen row `row` (1-based), columns from..to (1-based).
  std::string text(int row, int from = 1, int to = 80) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += char(machine.screen.at(row - 1, c - 1).ch);
    return s;
  }
  uint8_t attr(int row, int col) const { return machine.screen.at(row - 1, col - 1).attr; }
  uint8_t ch(int row, int col) const { return machine.screen.at(row - 1, col - 1).ch; }

  platform::HeadlessHost host;
  platform::Disk disk;  // a test arms its faults here
  platform::Machine machine;
  screen::Program program;
  ui::Toolkit& tk() { return program.tk; }
  ui::UiBlock& ui() { return program.ui; }
};

// A scratch directory, removed afterwards.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

// A log of `count` entries: entry i has day i % 10 + 1, time 1000 + i % 1000,
// station "Station i" and frequencies "5000+i kHz".
logbook::LogRecord SampleEntry(int i);
std::string RecordBytes(const logbook::LogRecord& r);
std::string SampleLog(int count);
// An entry with the given fields (blank-filled), and the bytes of a log.
logbook::LogRecord MakeEntry(int16_t day, std::string_view time, std::string_view station,
                             std::string_view frequencies = "");
std::string LogOf(const std::vector<logbook::LogRecord>& records);
// Record n (1-based) of log file bytes.
logbook::LogRecord RecordAt(const std::string& file, int n);

// A program started as far as the main menu on a log of `count` sample
// entries in a scratch directory (opening effect left out). Journals of
// rewrites in place that find no room beside the log go to a scratch state
// folder (XDG_STATE_HOME), not the user's.
struct Started {
  explicit Started(int count = 0, int emsPages = 2048);
  TempDir dir, stateHome;
  Headless h;
  logbook::LogBook& lb() { return h.program.log; }
  // Replaces ORLX.LOG, loads it into the store and blanks currentRecord as
  // the main menu leaves it.
  void load(const std::string& bytes);
  std::string logBytes() const;
};

// What the terminal was shown: the message panel at every pump, with the
// disk's counts of reads, writes and flushes at that moment (counted from
// the construction on).
struct PresentedMessages {
  struct Shown {
    std::string message;
    long long reads, writes, flushes;
  };
  explicit PresentedMessages(Headless& h);
  ~PresentedMessages() { h_.host.onPump = nullptr; }
  PresentedMessages(const PresentedMessages&) = delete;
  PresentedMessages& operator=(const PresentedMessages&) = delete;
  std::vector<Shown> shown;
  // The first pump that showed message n; null when none did.
  const Shown* first(int n) const;

 private:
  Headless& h_;
};

std::string ReadFile(const std::string& path);
// Everything written to the temporary stream f, which it closes.
std::string StreamContents(std::FILE* f);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace testing_support
