/*
 * Carries out an import in two stages that main runs on either side of taking the run lock: the
 * schedule is read first, then merged into the log and reported on. ReadImportSchedule fills a
 * ScheduleText, which RunImport hands to ops::ImportSchedule with the filter and the log's record
 * cap. The ImportResult that comes back drives the whole report: its errors are dealt with first,
 * and only then are its plan and counts printed. Failures and malformed lines go to err, the
 * report itself to out.
 */
#include "app/import_command.h"

#include <algorithm>
#include <string>

#include "log/log_file.h"
#include "log/log_record.h"
#include "log/log_shape.h"
#include "log/record_store.h"
#include "platform/charset.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/text_parts.h"

namespace app {

namespace {

constexpr size_t kMalformedShown = 20;
constexpr size_t kDryRunLinesShown = 10;

// Keeps a badly broken schedule from flooding err: with 23 malformed lines, 20 are listed and one
// closing line counts the other 3.
void ReportMalformed(const CommandLine& c, const ops::ImportPlan& plan, std::FILE* err) {
  const std::string name = ops::ScheduleName(c.importFile);
  const size_t shown = std::min(plan.malformed.size(), kMalformedShown);
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(err, "orlx: %s line %d: %s; skipped\n", name.c_str(), plan.malformed[i].line,
                 platform::VisibleText(plan.malformed[i].why).c_str());
  if (plan.malformed.size() > shown)
    std::fprintf(err, "orlx: %s: %zu more malformed lines skipped\n", name.c_str(),
                 plan.malformed.size() - shown);
}

// A schedule over the cap, with its length where it has one.
void ReportTooLarge(const std::string& name, int64_t bytes, std::FILE* err) {
  // The shift turns bytes into whole megabytes, rounding down, so a cap that is not a multiple of
  // 1048576 would be shown too small.
  const unsigned capMb = unsigned(ops::kMaxScheduleBytes >> 20);
  // A negative length means that it is not known, so the message leaves it out.
  if (bytes >= 0)
    std::fprintf(err, "orlx: cannot import %s: %lld bytes, over the %u MB a schedule may have\n",
                 name.c_str(), static_cast<long long>(bytes), capMb);
  else
    std::fprintf(err, "orlx: cannot import %s: over the %u MB a schedule may have\n", name.c_str(),
                 capMb);
  // True because main stops on this failure before RunImport is called.
  std::fprintf(err, "orlx: %s is as it was\n", logbook::kLogFileName);
}

void ReportCounts(const CommandLine& c, const ops::ImportCounts& n, std::FILE* out) {
  const struct {
    const char* label;
    int count;
  } rows[] = {
      {"lines read", n.linesRead},
      {"malformed, skipped", n.malformed},
      {"left out by the filters", n.notChosen},
      {"irregular days, skipped", n.irregular},
      {"broadcasts taken", n.broadcasts},
      {"entries by day", n.dayEntries},
      {"merged (same station, time, day)", n.merged},
      {"further entries (kHz past 30)", n.further},
      {"entries made", n.entries},
      {"already in the log", n.inLog},
      {"left out, no room", n.leftOut},
      {c.dryRun ? "entries to add" : "entries added", n.added},
      {"characters stored in nearest form", n.nearestChars},
      {"characters stored as \"?\"", n.replacedChars},
  };
  // Labels are padded to 34 columns; a longer one would push its number out of line with the rest.
  std::fprintf(out, "Import of %s into %s%s\n", ops::ScheduleName(c.importFile).c_str(),
               logbook::kLogFileName, c.dryRun ? " (dry run: nothing written)" : "");
  for (const auto& row : rows) std::fprintf(out, "  %-34s %6d\n", row.label, row.count);
}

void ShowFirstEntries(const ops::ImportPlan& plan, std::FILE* out) {
  if (plan.entries.empty()) return;
  logbook::DayNames names;
  logbook::FillDayNames(names);
  const platform::Charset utf8;  // the report is in UTF-8
  const size_t shown = std::min(plan.entries.size(), kDryRunLinesShown);
  std::fprintf(out, "The first %zu of the entries to add:\n", shown);
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(out, "  %s\n", utf8.text(logbook::EntryLine(plan.entries[i], names)).c_str());
}

// How the dry run's report says the schedule was read, where that matters:
// a schedule of ASCII alone reads the same either way.
void ReportEncoding(platform::TextEncoding e, std::FILE* out) {
  if (e == platform::TextEncoding::kUtf8)
    std::fprintf(out, "The schedule is read as UTF-8.\n");
  else if (e == platform::TextEncoding::kLatin1)
    std::fprintf(out, "The schedule is read as Latin-1: it is not valid UTF-8.\n");
}

// The report lost on its way out: what the import did to the log, said
// on err.
void ReportLostReport(const CommandLine& c, const ops::ImportResult& r, std::FILE* err) {
  // A real import that added nothing is told like a dry run. With 120 old entries and 5 added, the
  // other branch says that the log holds 125.
  const int added = r.plan.counts.added;
  if (c.dryRun || added == 0)
    std::fprintf(err, "orlx: %s: nothing was written to %s", c.dryRun ? "dry run" : "import",
                 logbook::kLogFileName);
  else
    std::fprintf(err, "orlx: import: %d entries were added to %s, which holds %d", added,
                 logbook::kLogFileName, int(r.oldCount + added));
  std::fprintf(err, "; the report could not be written to standard output\n");
}

}  // namespace

int ReadImportSchedule(const CommandLine& c, platform::Disk& disk, ops::ScheduleText* schedule,
                       std::FILE* err) {
  *schedule = ops::ReadSchedule(disk, c.importFile);
  const std::string name = ops::ScheduleName(c.importFile);
  if (schedule->error != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", name.c_str(),
                 platform::DosErrorText(schedule->error));
    // A second line for a path that is no file to read, as the system's error text alone may not
    // show why.
    if (!schedule->notAFile.empty())
      std::fprintf(err, "orlx: %s is %s\n", name.c_str(), schedule->notAFile.c_str());
    return 1;
  }
  if (schedule->tooLarge) {
    ReportTooLarge(name, schedule->bytes, err);
    return 1;
  }
  // Any code from 0 up would make main exit, so success has to be negative.
  return -1;
}

int RunImport(const CommandLine& c, platform::Disk& disk, const ops::ScheduleText& schedule,
              int emsPages, std::FILE* out, std::FILE* err) {
  const int32_t maxRecords = logbook::MaxRecordsForFreePages(emsPages);
  const ops::ImportResult r =
      ops::ImportSchedule(disk, schedule, logbook::kLogFileName, c.filter, maxRecords, c.dryRun);
  // Must come before the plan is used, since the counts printed below would otherwise describe an
  // import that failed.
  if (r.error != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot %s %s: %s\n", r.doing.c_str(), r.file.c_str(),
                 platform::DosErrorText(r.error));
    // After a failed write the log is called unchanged only when no journal is left; with one,
    // TidyAfterCrash in main completes the rewrite at the next start.
    if (r.doing == "write" && platform::JournalLeft(disk, logbook::kLogFileName))
      std::fprintf(err, "orlx: %s is finished from its journal at the next start\n",
                   logbook::kLogFileName);
    else if (r.doing == "write")
      std::fprintf(err, "orlx: %s is as it was\n", logbook::kLogFileName);
    return 1;
  }
  if (!r.notALog.empty()) {
    std::fprintf(err, "orlx: %s: %s\n", logbook::NotALogSubject(logbook::kLogFileName).c_str(),
                 r.notALog.c_str());
    return 1;
  }
  // Only the line-by-line messages are silenced; the malformed total still appears among the
  // counts.
  if (!c.noMessages) ReportMalformed(c, r.plan, err);
  ReportCounts(c, r.plan.counts, out);
  if (c.dryRun) {
    ReportEncoding(schedule.encoding, out);
    ShowFirstEntries(r.plan, out);
  } else {
    std::fprintf(out, "%s holds %d entries; Max Records %d.\n", logbook::kLogFileName,
                 int(r.oldCount + r.plan.counts.added), int(maxRecords));
  }
  // Stands outside the branches above, so a dry run also warns of entries that would not fit.
  if (r.plan.counts.leftOut > 0)
    std::fprintf(out,
                 "%d entries left out: the log is full at Max Records %d (ORLX_EMS_PAGES %d).\n",
                 r.plan.counts.leftOut, int(maxRecords), emsPages);
  // The flush brings out errors still hidden by buffering, and ferror catches earlier failed
  // writes. The log may already be changed by now, hence a code other than 1 and a message saying
  // what was added.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    ReportLostReport(c, r, err);
    return 2;
  }
  return 0;
}

}  // namespace app
