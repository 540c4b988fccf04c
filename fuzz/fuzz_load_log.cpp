// Loading ORLX.LOG from arbitrary bytes through the headless machine: the
// start's judgement of whether the file is a log is the same whatever
// pieces the bytes come in, refuses only what it judges not a log and
// leaves the file as it was; the record count follows the file length, the
// store holds the file's records (up to maxRecords, the rest read from the
// file), a second load gives the same, and a new entry appended as F1 does
// comes back after a reload.
//
// Input: a control byte (0: maxRecords as the memory gives it; n: at most n
// records in the store; and where the judged bytes are cut in two), then
// the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "log/log_file.h"
#include "log/log_io.h"
#include "log/log_record.h"
#include "log/log_shape.h"
#include "log/record_store.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "screen/program_state.h"
#include "ui/toolkit_init.h"

namespace {

using logbook::LogRecord;

bool Same(const LogRecord& a, const LogRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Record n of the file bytes as a read gives it: missing bytes are blanks.
LogRecord FileRecord(const std::string& file, int32_t n) {
  LogRecord r;
  std::memset(&r, ' ', sizeof r);
  const size_t at = size_t(n - 1) * sizeof r;
  if (at < file.size()) std::memcpy(&r, file.data() + at, std::min(sizeof r, file.size() - at));
  return r;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every record of the file is where the program looks for it, and the
// entry form's record is what it was before the load.
void CheckLoaded(logbook::LogBook& lb, const std::string& file, const LogRecord& form) {
  FUZZ_CHECK(lb.recordCount == logbook::RecordCountForLength(int64_t(file.size())));
  const int32_t held = std::min(lb.recordCount, lb.maxRecords);
  for (int32_t n = 1; n <= lb.recordCount; ++n) {
    LogRecord r;
    if (n <= held)
      logbook::FetchRecord(lb, n, r);
    else
      logbook::ReadEntry(lb, n, r);
    FUZZ_CHECK(Same(r, FileRecord(file, n)));
  }
  FUZZ_CHECK(Same(lb.currentRecord, form));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchDir dir;
  if (size < 1) return 0;
  const int32_t cap = data[0];
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string logPath = dir.path + "/ORLX.LOG";
  {
    std::ofstream out(logPath, std::ios::binary | std::ios::trunc);
    out << file;
  }

  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine(host, disk, 7);  // the least that runs: 1147 records
  screen::Program p(machine);
  logbook::LogBook& lb = p.log;
  lb.logPath = logPath;
  logbook::FillDayNames(lb.dayNames);
  ui::InitToolkit(p.tk, p.ui);
  logbook::CreateStore(lb);
  if (cap > 0) lb.maxRecords = std::min(lb.maxRecords, cap);

  logbook::LogShape whole, split;
  whole.add(file);
  const size_t cut = std::min(file.size(), size_t(cap) * 7);
  split.add(std::string_view(file).substr(0, cut));
  split.add(std::string_view(file).substr(cut));
  FUZZ_CHECK(whole.judged() == split.judged() && whole.impossible() == split.impossible() &&
             whole.text() == split.text());
  FUZZ_CHECK(whole.judged() == (file.size() < 2 ? 0 : int64_t((file.size() - 2) / 66 + 1)));
  bool refused = false;
  try {
    logbook::RefuseNotALog(lb);
  } catch (const platform::ProgramExit& e) {
    refused = e.code == 1;
  }
  FUZZ_CHECK(refused == whole.notALog());
  FUZZ_CHECK(ReadAll(logPath) == file);

  logbook::LoadLog(lb);
  CheckLoaded(lb, file, logbook::BlankRecord());
  for (int32_t n = 1; n <= std::min(lb.recordCount, lb.maxRecords); ++n)
    (void)logbook::EntryLine(FileRecord(file, n), lb.dayNames);
  logbook::LoadLog(lb);  // as a deletion does
  CheckLoaded(lb, file, logbook::BlankRecord());

  // F1: one more entry at the end, then the log as the next start finds it.
  if (lb.recordCount < lb.maxRecords) {
    lb.currentRecord = logbook::BlankRecord();
    logbook::SetField(lb.currentRecord.station, "Fuzz");
    ++lb.recordCount;
    logbook::WriteRecord(lb, lb.recordCount, lb.currentRecord);
    const std::string after = ReadAll(logPath);
    FUZZ_CHECK(after.size() == size_t(lb.recordCount) * sizeof(LogRecord));
    const LogRecord form = lb.currentRecord;
    logbook::LoadLog(lb);
    CheckLoaded(lb, after, form);
  }
  logbook::ReleaseStore(lb);
  return 0;
}
