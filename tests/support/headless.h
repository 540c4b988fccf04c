// A whole machine and program on the headless console, for tests that drive
// screens through scripted keys and read the text screen back.
#pragma once

#include <string>

#include "app/program.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "ui/muinit.h"
#include "ui/screen_output.h"

namespace testing_support {

struct Headless {
  explicit Headless(int emsPages = 2048, bool mouse = true)
      : host(mouse), machine(host, emsPages), program(machine) {}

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
  platform::Machine machine;
  app::Program program;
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

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace testing_support
