// ORLX: a log book for shortwave listeners.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "app/command_line.h"
#include "app/import_command.h"
#include "app/main_loop.h"
#include "platform/machine.h"
#include "platform/run_lock.h"
#include "platform/terminal_host.h"
#include "screen/program.h"

namespace {

// Free expanded-memory pages of this run: ORLX_EMS_PAGES, 2048 by default.
bool EmsPagesFromEnvironment(int* pages, std::string* error) {
  *pages = 2048;
  const char* v = std::getenv("ORLX_EMS_PAGES");
  if (!v) return true;
  std::string s = v;
  bool digits =
      !s.empty() && s.size() <= 5 && s.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stol(s) > 32767) {
    *error = "ORLX_EMS_PAGES must be a whole number from 0 to 32767, not \"" + s + "\"";
    return false;
  }
  *pages = int(std::stol(s));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const app::CommandLine line = app::ParseCommandLine({argv + 1, argv + argc});
  if (int code = app::AnswerCommandLine(line, stdout, stderr); code >= 0) return code;
  int pages = 0;
  std::string error;
  if (!EmsPagesFromEnvironment(&pages, &error)) {
    std::fprintf(stderr, "orlx: %s\n", error.c_str());
    return 2;
  }
  // A second run in the same directory would write over the first one's
  // new entries, and so would an import: it stops here, before anything is
  // drawn or read.
  platform::RunLock lock;
  if (lock.take(".") == platform::RunLock::Result::kHeld) {
    std::fprintf(stderr, "ORLX is already running in this directory\n");
    return 1;
  }
  if (line.action == app::CommandLine::kImport) return app::RunImport(line, pages, stdout, stderr);
  platform::TerminalHost host;
  if (!host.start(&error)) {
    std::fprintf(stderr, "orlx: %s\n", error.c_str());
    return 2;
  }
  int code = 0;
  std::string message, context;
  try {
    platform::Machine machine(host, pages);
    screen::Program program(machine);
    app::RunProgram(program, line.tail);
  } catch (const platform::ProgramExit& e) {
    code = e.code;
    message = e.message;
    context = e.context;
  } catch (const std::exception& e) {
    code = 3;
    message = std::string("internal error: ") + e.what();
  }
  host.stop();
  if (!context.empty())
    std::fprintf(stderr, "orlx: %s: %s\n", context.c_str(), message.c_str());
  else if (!message.empty())
    std::printf("%s\n", message.c_str());
  return code;
}
