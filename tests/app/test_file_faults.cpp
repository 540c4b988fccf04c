// Every file operation of the program on a failing disk: for each one, the
// n-th open, read, write, flush, rename and delete it makes fails in turn,
// with each of the disk's errors. The program ends with the error's words
// and names the file; ORLX.LOG is the old log or the new one byte for byte
// (a single-record write is put back to the old one), ORLX.TXT likewise,
// and no temporary file is left. A rewrite in place behind a journal may
// leave the journal, which the next start finishes: the files are then the
// old or the new ones, and no journal is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "log/log_io.h"
#include "ops/ascii_export.h"
#include "ops/sort_log.h"
#include "ops/tag_screen.h"
#include "platform/disk.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "support/headless.h"

using platform::DiskFault;
using platform::DiskOp;
using testing_support::ReadFile;
using testing_support::SampleEntry;
using testing_support::SampleLog;
using testing_support::Started;
using testing_support::WriteFile;
using namespace platform::scan;

namespace {

void Load(Started& s) {
  logbook::LoadLog(s.lb());
}

void Append(Started& s) {
  logbook::LogBook& lb = s.lb();
  lb.currentRecord = SampleEntry(90);
  ++lb.recordCount;
  logbook::WriteRecord(lb, lb.recordCount, lb.currentRecord);
}

void Overwrite(Started& s) {
  s.lb().currentRecord = SampleEntry(91);
  logbook::WriteRecord(s.lb(), 2, s.lb().currentRecord);
}

void SortByStation(Started& s) {  // "Station 1", "Station 10", ...: a new order
  s.h.host.key(kDown, 0);
  s.h.host.key(kDown, 0);
  s.h.host.key(kEnter, 13);
  ops::SortLog(s.h.program);
}

void DeleteFirst(Started& s) {                    // entry 1 is the only Monday
  s.lb().currentRecord = logbook::BlankRecord();  // as the main menu leaves it
  s.h.host.key(kEnter, 13);                       // DAYS
  s.h.host.key(kDown, 0);                         // Monday
  s.h.host.key(kEnter, 13);
  s.h.host.key(kSpace, ' ');  // tagged
  s.h.host.key(kEnter, 13);
  ops::DeleteTagged(s.h.program);
}

void Export(Started& s) {
  ops::ExportLog(s.h.program);
}

// A second name for the log: a rename would split the two, so rewrites go
// in place behind a journal.
void HardLinked(Started& s) {
  std::filesystem::create_hard_link(s.lb().logPath, s.dir.file("SECOND.LOG"));
}

// What an operation changes, and what a failure of it leaves.
enum class Changes {
  kNothing,
  kRecord,       // one record of the log; a failure leaves the old log
  kLog,          // the whole log; a failure leaves the old or the new one
  kText,         // ORLX.TXT; a failure leaves the old or the new one
  kTextInPlace,  // ORLX.TXT rewritten where it is; a failure leaves it part-written
};

using Rules = std::vector<platform::DiskFaultRule>;
// A directory that takes no new file, or lets none go: the rewrite goes in
// place behind a journal.
const platform::DiskFaultRule kNoNewFile = {DiskOp::kOpen, 1, DiskFault::kAccess};
const platform::DiskFaultRule kNoRemoval = {DiskOp::kDelete, 1, DiskFault::kAccess};
// No place for a journal either (the file itself is open 2): ORLX.TXT,
// which can be made again, is rewritten in place unguarded.
const platform::DiskFaultRule kNoJournalBeside = {DiskOp::kOpen, 3, DiskFault::kAccess};
const platform::DiskFaultRule kNoStateFolder = {DiskOp::kOpen, 4, DiskFault::kAccess};
// A log with a second link: no journal beside it (open 2, after the log
// itself) sends the journal to the state folder.
const platform::DiskFaultRule kNoJournalBesideLog = {DiskOp::kOpen, 2, DiskFault::kAccess};

struct Operation {
  const char* name;
  void (*run)(Started&);
  int records;  // enough for two writes where the operation writes in chunks
  Changes changes;
  Rules given;         // faults armed in every run, the operation's setting
  Rules workedAround;  // faults the operation gets around, ending as without them
  void (*setup)(Started&) = nullptr;
};
const Operation kOperations[] = {
    {"load", Load, 5, Changes::kNothing, {}, {}},
    {"append", Append, 5, Changes::kRecord, {}, {}},
    {"overwrite", Overwrite, 5, Changes::kRecord, {}, {}},
    {"sort write-back", SortByStation, 1200, Changes::kLog, {}, {kNoNewFile, kNoRemoval}},
    {"deletion rewrite", DeleteFirst, 5, Changes::kLog, {}, {kNoNewFile, kNoRemoval}},
    {"sort write-back in place",
     SortByStation,
     1200,
     Changes::kLog,
     {},
     {kNoJournalBesideLog},
     HardLinked},
    {"deletion rewrite in place",
     DeleteFirst,
     5,
     Changes::kLog,
     {},
     {kNoJournalBesideLog},
     HardLinked},
    {"export", Export, 1200, Changes::kText, {}, {kNoNewFile, kNoRemoval}},
    {"export in place",
     Export,
     1200,
     Changes::kText,
     {kNoNewFile},
     {{DiskOp::kOpen, 2, DiskFault::kAccess}, kNoJournalBeside, kNoRemoval}},
    {"export unguarded",
     Export,
     1200,
     Changes::kTextInPlace,
     {kNoNewFile, kNoJournalBeside, kNoStateFolder},
     {kNoRemoval}},
};

bool Same(const platform::DiskFaultRule& a, DiskOp op, int n) {
  return a.op == op && a.nth == n;
}

struct Fault {
  DiskFault fault;
  const char* words;
};
const Fault kFaults[] = {
    {DiskFault::kNoSpace, "Disk full"},           {DiskFault::kDeviceIo, "Device I/O error"},
    {DiskFault::kAccess, "Permission denied"},    {DiskFault::kTooBig, "Disk full"},
    {DiskFault::kTooManyFiles, "Too many files"},
};

const char* const kOpNames[] = {"open", "read", "write", "flush", "rename", "delete"};
const std::string kOldText = "the last export\r\n";

struct Outcome {
  bool ended = false;
  std::string message, context;
  std::string log, text;
  bool temporaryLeft = false, journalLeft = false;
  long long calls[platform::kDiskOps] = {};
};

Outcome RunOn(const Operation& op, Rules rules) {
  rules.insert(rules.end(), op.given.begin(), op.given.end());
  Started s(op.records);
  WriteFile(s.lb().exportPath, kOldText);
  if (op.setup) op.setup(s);
  Outcome o;
  s.h.disk.armFaults(rules);
  try {
    op.run(s);
  } catch (const platform::ProgramExit& e) {
    o.ended = true;
    o.message = e.message;
    o.context = e.context;
  }
  for (int d = 0; d < platform::kDiskOps; ++d) o.calls[d] = s.h.disk.calls(DiskOp(d));
  // What the next start finds, on a disk that no longer fails.
  platform::Disk next;
  platform::JournalOutcome found;
  for (const std::string& file : {s.lb().logPath, s.lb().exportPath}) {
    EXPECT_EQ(platform::FinishJournal(next, file, &found), platform::DosError::kNone);
    EXPECT_NE(found.found, platform::JournalFound::kKeptAside) << file;
    EXPECT_NE(found.found, platform::JournalFound::kUnreachable) << file;
  }
  for (const std::string& dir : {s.dir.path, s.stateHome.path + "/orlx"})
    if (std::filesystem::is_directory(dir))
      for (const auto& f : std::filesystem::directory_iterator(dir))
        if (f.path().extension() == ".journal") o.journalLeft = true;
  o.log = s.logBytes();
  o.text = ReadFile(s.lb().exportPath);
  for (const auto& f : std::filesystem::directory_iterator(s.dir.path))
    if (f.path().extension() == ".new") o.temporaryLeft = true;
  return o;
}

}  // namespace

const std::regex kJournalName("^cannot write .*/orlx-[0-9]+-[0-9]+\\.journal$");

TEST(FileFaults, EachOperationEndsWithTheErrorAndLeavesTheOldOrTheNewFiles) {
  int tried = 0;
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    const Outcome clean = RunOn(op, {});
    ASSERT_FALSE(clean.ended) << clean.context << ": " << clean.message;
    const std::string oldLog = SampleLog(op.records);
    const bool text = op.changes == Changes::kText || op.changes == Changes::kTextInPlace;
    if (op.changes != Changes::kNothing) {
      ASSERT_NE(text ? clean.text : clean.log, text ? kOldText : oldLog) << "nothing changed";
    }
    const std::string file = text ? "ORLX.TXT" : "ORLX.LOG";
    bool namedJournal = false;
    for (int d = 0; d < platform::kDiskOps; ++d) {
      for (int n = 1; n <= clean.calls[d]; ++n) {
        bool given = false;
        for (const auto& r : op.given) given = given || Same(r, DiskOp(d), n);
        if (given) continue;
        for (const Fault& f : kFaults) {
          SCOPED_TRACE(std::string(kOpNames[d]) + " " + std::to_string(n) + " fails with " +
                       f.words);
          const Outcome o = RunOn(op, {{DiskOp(d), n, f.fault}});
          ++tried;
          bool around = false;
          for (const auto& r : op.workedAround)
            around = around || (Same(r, DiskOp(d), n) && r.fault == f.fault);
          if (around) {
            EXPECT_FALSE(o.ended) << o.context << ": " << o.message;
            EXPECT_EQ(o.text, clean.text);
            EXPECT_EQ(o.log, clean.log);
            continue;
          }
          ASSERT_TRUE(o.ended);
          EXPECT_EQ(o.message, f.words);
          EXPECT_TRUE(o.context.starts_with("cannot ")) << o.context;
          // The file whose call failed: the file, or the journal behind
          // which it is rewritten in place.
          const bool journal = std::regex_search(o.context, kJournalName);
          namedJournal = namedJournal || journal;
          EXPECT_TRUE(o.context.ends_with("/" + file) || journal) << o.context;
          if (op.changes == Changes::kLog)
            EXPECT_TRUE(o.log == oldLog || o.log == clean.log) << o.log.size() << " bytes";
          else
            EXPECT_TRUE(o.log == oldLog) << o.log.size() << " bytes";
          if (op.changes != Changes::kTextInPlace) {
            EXPECT_TRUE(o.text == kOldText || o.text == clean.text) << o.text.size() << " bytes";
          }
          EXPECT_FALSE(o.temporaryLeft);
          EXPECT_FALSE(o.journalLeft);
        }
      }
    }
    EXPECT_EQ(namedJournal, std::string_view(op.name).ends_with(" in place"))
        << "a failure of the journal names it";
  }
  RecordProperty("faults_tried", tried);
}
