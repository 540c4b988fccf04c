// ORLX: a log book for shortwave listeners.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/heard_command.h"
#include "app/import_command.h"
#include "app/main_loop.h"
#include "app/query_command.h"
#include "app/sked_command.h"
#include "app/tuned_frequency.h"
#include "app/wait_command.h"
#include "log/log_file.h"
#include "log/reception_file.h"
#include "log/record_store.h"
#include "ops/schedule_import.h"
#include "platform/charset.h"
#include "platform/clock_wait.h"
#include "platform/disk.h"
#include "platform/journal.h"
#include "platform/machine.h"
#include "platform/replacement_file.h"
#include "platform/rig.h"
#include "platform/run_lock.h"
#include "platform/standard_streams.h"
#include "platform/terminal_host.h"
#include "platform/working_folder.h"
#include "screen/program_state.h"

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

// Finishes what a run that ended half-way (a crash, kill -9) left of a
// rewrite of a file: a journal the file fits is copied over it, one that
// never touched it and a leftover temporary are removed, and one the file
// does not fit (restored or edited since) is kept aside with the file left
// as it is. Says on stderr what was done; false, with the failure said,
// when it cannot be done, as the file may then be half-rewritten.
bool TidyAfterCrash(platform::Disk& disk, const char* file) {
  platform::JournalOutcome j;
  if (platform::DosError e = platform::FinishJournal(disk, file, &j);
      e != platform::DosError::kNone) {
    std::fprintf(stderr, "orlx: cannot finish the rewrite of %s from its journal: %s\n", file,
                 platform::DosErrorText(e));
    return false;
  }
  switch (j.found) {
    case platform::JournalFound::kNone:
    case platform::JournalFound::kDiscarded:
      break;
    case platform::JournalFound::kFinished:
      std::fprintf(stderr, "orlx: %s: finished the rewrite a run that ended half-way left\n", file);
      break;
    case platform::JournalFound::kKeptAside:
      if (j.damaged)
        std::fprintf(stderr,
                     "orlx: %s: the journal of a rewrite that ended half-way is damaged; the "
                     "file is left as it is, the journal kept as %s\n",
                     file, j.journal.c_str());
      else
        std::fprintf(stderr,
                     "orlx: %s is not the file a rewrite that ended half-way left (changed or "
                     "restored since); it is left as it is, that rewrite's journal kept as %s\n",
                     file, j.journal.c_str());
      break;
    case platform::JournalFound::kForeignMark:
      std::fprintf(stderr,
                   "orlx: %s: its rewrite mark (user.orlx.journal) names no journal of this file; "
                   "the mark and what it names are left as they are\n",
                   file);
      break;
    case platform::JournalFound::kUnreachable: {
      const platform::PendingRewrite cutShort{platform::PendingRewrite::Kind::kCutShort, j.folder};
      std::fprintf(stderr, "%s\n", platform::PendingRewriteText(file, cutShort).c_str());
      if (j.outOfReach)
        std::fprintf(stderr,
                     "orlx: its journal is neither beside it nor in a state folder of this "
                     "user's; this start leaves it alone\n");
      else
        std::fprintf(stderr, "orlx: its journal %s cannot be opened here: %s\n", j.journal.c_str(),
                     platform::DosErrorText(j.why));
      return false;
    }
  }
  for (const std::string& kept : j.strays)
    std::fprintf(stderr,
                 "orlx: a journal of a rewrite cut short on a file no longer in the folder of %s "
                 "(saved over since as a new file) is kept as %s\n",
                 file, kept.c_str());
  bool removed = false;
  if (platform::DosError e = platform::RemoveLeftover(disk, file, &removed);
      e != platform::DosError::kNone) {
    std::fprintf(stderr, "orlx: cannot remove %s.new: %s\n", file, platform::DosErrorText(e));
    return false;
  }
  return true;
}

// ORLX.RCV tidied as the log is, under the lock its writes take, so that an
// addition from the shell waits meanwhile. A file whose lock another run
// keeps beyond the wait, or that cannot be locked, is said and left to its
// next write, which tidies it first; false as TidyAfterCrash.
bool TidyReceptionsAfterCrash(platform::Disk& disk) {
  platform::RunLock lock;
  const logbook::ReceptionWrite w =
      logbook::LockReceptions(disk, logbook::kReceptionFileName, lock, false);
  if (!w.ok()) {
    std::fprintf(stderr, "orlx: %s; it is not tidied now\n", w.problem.c_str());
    return true;
  }
  return !lock.held() || TidyAfterCrash(disk, logbook::kReceptionFileName);
}

// The standard descriptors and the file size limit, before anything else:
// -1 to go on, or the exit code (2: standard output is closed).
int ReadyProcess() {
  platform::TreatFileSizeLimitAsFullDisk();
  if (platform::ReadyStandardStreams()) return -1;
  std::fprintf(stderr, "orlx: standard output is closed\n");
  return 2;
}

// The command line with, for --tuned, what the receiver is on, read once
// through Hamlib before the query; false when the rig did not tell (the
// reason said).
bool WithTunedFrequency(app::CommandLine& line) {
  if (!line.query.tuned) return true;
  // A library that cannot be loaded makes the reading fail with its words.
  platform::HamlibLibrary hamlib;
  hamlib.load();
  platform::HamlibRig rig(hamlib, line.rig, nullptr);
  return app::ReadTunedFrequency(rig, line, stderr);
}

// An answer lost on the way out (a full disk, a closed pipe) is exit 2,
// said on standard error; else the code as it was.
int WithOutputWritten(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "orlx: cannot write to standard output\n");
  return 2;
}

// -C DIR: every mode works as if started in DIR, so every path after
// this, the --import FILE too, counts from there. False, with the reason
// said, when a folder cannot be entered.
bool EnterFolders(const std::vector<std::string>& directories) {
  for (const std::string& dir : directories) {
    if (std::string why; !platform::EnterFolder(dir, &why)) {
      std::fprintf(stderr, "orlx: cannot enter %s: %s\n", dir.c_str(), why.c_str());
      return false;
    }
  }
  return true;
}

bool IsQuery(const app::CommandLine& line) {
  return line.action == app::CommandLine::kQuery || line.action == app::CommandLine::kSked;
}

// A query only reads the log: no lock, no expanded memory, no terminal.
// The machine is there for its clock, which the terminal host reads from
// the system without taking the terminal. ORLX_SKED names the schedule of
// a --sked without FILE. Returns the query's exit code.
int AnswerQuery(app::CommandLine& line, platform::Disk& disk) {
  if (line.action == app::CommandLine::kSked) {
    // The listener's place and the site list, when the line names none.
    const char* qth = std::getenv("ORLX_QTH");
    const char* sites = std::getenv("ORLX_SITES");
    if (line.sked.qth.empty() && qth) line.sked.qth = qth;
    if (line.sked.sites.empty() && sites) line.sked.sites = sites;
  }
  if (!WithTunedFrequency(line)) return 2;
  platform::TerminalHost clockHost{platform::TerminalHost::ClockOnly{}};
  platform::Machine machine(clockHost, disk, 0);
  if (line.action == app::CommandLine::kQuery)
    return app::RunQuery(line, machine, platform::LocaleCharset(), logbook::kLogFileName, stdout,
                         stderr);
  const char* sked = std::getenv("ORLX_SKED");
  return app::RunSked(line, machine, platform::LocaleCharset(), sked ? sked : "",
                      logbook::kLogFileName, stdout, stderr);
}

// The system's UTC clock, asleep in the kernel between readings, with the
// memory the reading of the log or the schedule took given back first.
class SystemWaitClock : public app::WaitClock {
 public:
  int64_t now() override { return platform::SystemUtcSeconds(); }
  void sleepUntil(int64_t utcSeconds) override {
    platform::ReturnFreedMemory();
    platform::SleepUntilUtc(utcSeconds);
  }
};

// The rig's results, come on its thread, for a wait on this one.
class RigResults {
 public:
  void arrived() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++count_;
    came_.notify_all();
  }
  // Returns once a result has come since the last return.
  void await() {
    std::unique_lock<std::mutex> hold(mutex_);
    came_.wait(hold, [this] { return count_ != taken_; });
    taken_ = count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable came_;
  uint64_t count_ = 0, taken_ = 0;
};

// orlx --wait: SIGINT and SIGTERM end it at once (130, 143, nothing said);
// Hamlib is loaded and the rig opened only at the start, to tune it.
int AnswerWait(app::CommandLine& line, platform::Disk& disk) {
  const platform::EndOnInterrupt interrupts;
  SystemWaitClock clock;
  const char* sked = std::getenv("ORLX_SKED");
  platform::HamlibLibrary hamlib;
  std::unique_ptr<platform::HamlibRig> rig;
  RigResults results;
  app::WaitContext ctx{disk,
                       clock,
                       platform::LocaleCharset(),
                       sked ? sked : "",
                       logbook::kLogFileName,
                       platform::OutputIsTerminal(),
                       [&](int64_t hz) {
                         hamlib.load();
                         rig = std::make_unique<platform::HamlibRig>(
                             hamlib, line.rig, [&results] { results.arrived(); });
                         return app::TuneAndWait(*rig, hz, [&results] { results.await(); });
                       }};
  const int code = app::RunWait(line, ctx, stdout, stderr);
  if (rig) rig->stop();
  return code;
}

// What keeps a run from going on when the lock cannot be taken, said on
// stderr: exit 1, or -1 to go on (taken, or no log to lock).
int LockOutcome(platform::RunLock::Result result, const std::string& why) {
  switch (result) {
    case platform::RunLock::Result::kTaken:
    case platform::RunLock::Result::kMissing:
      return -1;
    case platform::RunLock::Result::kHeld:
      std::fprintf(stderr, "ORLX is already running in this directory\n");
      return 1;
    case platform::RunLock::Result::kNotAFile:
      std::fprintf(stderr, "orlx: cannot open %s: %s\norlx: %s is %s\n", logbook::kLogFileName,
                   platform::DosErrorText(platform::DosError::kPathFileAccess),
                   logbook::kLogFileName, why.c_str());
      return 1;
    case platform::RunLock::Result::kCannotOpen:
      std::fprintf(stderr, "orlx: cannot open %s: %s\n", logbook::kLogFileName, why.c_str());
      return 1;
    case platform::RunLock::Result::kFailed:
      std::fprintf(stderr, "orlx: cannot lock %s: %s\n", logbook::kLogFileName, why.c_str());
      return 1;
  }
  return -1;
}

// How the full-screen run ended: its exit code and what to say, on stderr
// with its context, on stdout without.
struct RunEnd {
  int code = 0;
  std::string message, context;
};

// The program on the started terminal until it ends, with the receiver
// when the command line names one (left in rig, for the caller to stop
// after the program is gone). The end of the run, an internal error too.
RunEnd RunInTerminal(const app::CommandLine& line, platform::TerminalHost& host,
                     platform::Disk& disk, int pages, platform::RunLock& lock,
                     platform::HamlibLibrary& hamlib, std::unique_ptr<platform::HamlibRig>& rig) {
  try {
    platform::Machine machine(host, disk, pages);
    screen::Program program(machine);
    program.log.runLock = &lock;
    if (line.rig.model > 0) {
      rig = std::make_unique<platform::HamlibRig>(hamlib, line.rig, [&host] { host.wake(); });
      program.rig.port = rig.get();
    }
    // The zone word comes in the terminal's character set, as keys do.
    app::RunProgram(program, platform::LocaleCharset().cp437Of(line.tail));
  } catch (const platform::ProgramExit& e) {
    return {e.code, e.message, e.context};
  } catch (const std::exception& e) {
    return {3, std::string("internal error: ") + e.what(), std::string()};
  }
  return {};
}

// The full-screen run: Hamlib loaded by a run with a rig only, before the
// terminal is taken (one that cannot be loaded stops nothing: the rig says
// why at T), the terminal taken, the program run and the terminal given
// back. Returns the exit code, 2 when the terminal cannot be taken.
int RunFullScreen(const app::CommandLine& line, platform::Disk& disk, int pages,
                  platform::RunLock& lock) {
  platform::HamlibLibrary hamlib;
  if (line.rig.model > 0) hamlib.load();
  platform::TerminalHost host;
  if (std::string error; !host.start(&error)) {
    std::fprintf(stderr, "orlx: %s\n", error.c_str());
    return 2;
  }
  // The rig's threads wake the terminal's wait with each result until it is
  // given back; then the rig has a bounded time to end (HamlibRig).
  std::unique_ptr<platform::HamlibRig> rig;
  const RunEnd end = RunInTerminal(line, host, disk, pages, lock, hamlib, rig);
  if (rig) rig->stop();
  host.stop();
  rig.reset();
  if (!end.context.empty())
    std::fprintf(stderr, "orlx: %s: %s\n", end.context.c_str(), end.message.c_str());
  else if (!end.message.empty())
    std::printf("%s\n", end.message.c_str());
  return end.code;
}

// orlx --heard, --add-heard: answered in the folder of -C DIR, the
// clock read as the queries read it, the receiver once for --tuned.
int AnswerHeard(const std::vector<std::string>& words) {
  app::HeardCommandLine c = app::ParseHeardCommandLine(words);
  // The listener's place and the site list, when the line names none.
  const char* qth = std::getenv("ORLX_QTH");
  const char* sites = std::getenv("ORLX_SITES");
  if (c.qth.empty() && qth) c.qth = qth;
  if (sites) c.sites = sites;
  if (int code = app::AnswerHeardCommandLine(c, stdout, stderr); code >= 0)
    return WithOutputWritten(code);
  if (!EnterFolders(c.directories)) return 2;
  platform::Disk disk;
  platform::TerminalHost clockHost{platform::TerminalHost::ClockOnly{}};
  platform::Machine machine(clockHost, disk, 0);
  platform::HamlibLibrary hamlib;
  std::unique_ptr<platform::HamlibRig> rig;
  if (c.tuned) {
    hamlib.load();
    rig = std::make_unique<platform::HamlibRig>(hamlib, c.rig, nullptr);
  }
  const char* sked = std::getenv("ORLX_SKED");
  return WithOutputWritten(app::RunHeard(c, machine, platform::LocaleCharset(), rig.get(),
                                         sked ? sked : "", stdout, stderr));
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = ReadyProcess(); code >= 0) return code;
  if (app::AsksHeard({argv + 1, argv + argc})) return AnswerHeard({argv + 1, argv + argc});
  app::CommandLine line = app::ParseCommandLine({argv + 1, argv + argc});
  if (int code = app::AnswerCommandLine(line, stdout, stderr); code >= 0)
    return WithOutputWritten(code);
  if (!EnterFolders(line.directories)) return 2;
  // The disk every file operation of the run works on.
  platform::Disk disk;
  if (IsQuery(line) && line.wait.on) return WithOutputWritten(AnswerWait(line, disk));
  if (IsQuery(line)) return AnswerQuery(line, disk);
  int pages = 0;
  if (std::string error; !EmsPagesFromEnvironment(&pages, &error)) {
    std::fprintf(stderr, "orlx: %s\n", error.c_str());
    return 2;
  }
  // A second run on the same log would write over the first one's new
  // entries, and so would an import: it stops here, before anything is
  // drawn or read. Whatever else keeps the lock from being taken stops the
  // run too, as it would go on unguarded. A dry run onto no log reads and
  // writes nothing and needs no lock.
  // A run with too little expanded memory ends at its memory check with
  // nothing written anywhere: it makes no log and tidies nothing, and locks
  // only a log that is there.
  const bool importing = line.action == app::CommandLine::kImport;
  const bool storeFits = importing || logbook::MaxRecordsForFreePages(pages) > 0;
  // The schedule is read before the lock is taken: a FIFO may wait long
  // for its writer, and nothing may be kept from the log meanwhile.
  ops::ScheduleText schedule;
  if (importing) {
    if (int code = app::ReadImportSchedule(line, disk, &schedule, stderr); code >= 0) return code;
  }
  platform::RunLock lock;
  std::string why;
  const platform::RunLock::Result taken =
      lock.take(disk, logbook::kLogFileName, storeFits && !(importing && line.dryRun), &why);
  if (int code = LockOutcome(taken, why); code >= 0) return code;
  if (lock.held() && storeFits && !TidyAfterCrash(disk, logbook::kLogFileName)) return 1;
  if (importing) return app::RunImport(line, disk, schedule, pages, stdout, stderr);
  if (storeFits && !TidyAfterCrash(disk, logbook::kExportFileName)) return 1;
  if (storeFits && !TidyReceptionsAfterCrash(disk)) return 1;
  return RunFullScreen(line, disk, pages, lock);
}
