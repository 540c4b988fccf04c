// A program on the headless console with a log of schedule entries loaded
// into its store, in a scratch directory removed afterwards.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "log/log_io.h"
#include "log/record_store.h"
#include "platform/headless_host.h"
#include "schedule_log.h"
#include "screen/program_state.h"
#include "ui/toolkit_init.h"

namespace bench_support {

struct LoadedLog {
  explicit LoadedLog(int count) : machine(host, disk, 2048), program(machine) {
    // One folder per process: benchmark runs beside each other keep apart.
    dir = std::filesystem::temp_directory_path() /
          ("orlx-bench-" + std::to_string(::getpid()) + "-" + std::to_string(count));
    std::filesystem::create_directories(dir);
    logbook::LogBook& lb = program.log;
    lb.logPath = (dir / "ORLX.LOG").string();
    lb.exportPath = (dir / "ORLX.TXT").string();
    std::ofstream(lb.logPath, std::ios::binary) << bench_support::ScheduleLog(count);
    ui::InitToolkit(program.tk, program.ui);
    logbook::FillDayNames(lb.dayNames);
    logbook::CreateStore(lb);
    logbook::LoadLog(lb);
  }
  ~LoadedLog() { std::filesystem::remove_all(dir); }
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine;
  screen::Program program;
  std::filesystem::path dir;
};

}  // namespace bench_support
