#include "ops/ascii_export.h"

#include <algorithm>
#include <optional>
#include <string>

#include "log/log_file.h"
#include "log/record_store.h"
#include "platform/replacement_file.h"
#include "screen/main_screen.h"

namespace ops {

namespace {

constexpr size_t kFlushBytes = 64 * 1024;

}  // namespace

void ExportLog(screen::Program& p) {
  logbook::LogBook& lb = p.log;
  screen::ShowMessageNow(p, screen::kExportMessage);
  platform::ReplacementFile out(lb.disk);
  platform::DosError e = out.open(lb.exportPath);
  // ORLX.TXT is made from the log and can be made again: where the
  // directory takes no new file, an existing writable one is rewritten in
  // place. A read-only ORLX.TXT is refused either way. Where there is no
  // ORLX.TXT to rewrite, the directory's refusal is the failure.
  if (e == platform::DosError::kPermissionDenied) {
    const platform::DosError inPlace = out.openInPlace(lb.exportPath);
    if (inPlace != platform::DosError::kPathNotFound) e = inPlace;
  }
  logbook::Check(e, "write", lb.exportPath);
  // A failure names the file that failed: ORLX.TXT, or its journal.
  const auto check = [&](platform::DosError failed) {
    if (failed != platform::DosError::kNone)
      logbook::FileFailure(failed, "write", out.failedFile(lb.exportPath));
  };
  std::optional<logbook::LogFile> log;  // opened only for records past the store
  std::string text;
  const int32_t held = std::min(lb.recordCount, lb.maxRecords);
  logbook::LogRecord entry;
  for (int32_t k = 1; k <= lb.recordCount; ++k) {
    if (k <= held) {
      logbook::FetchRecord(lb, k, entry);
    } else {
      if (!log) log.emplace(lb.disk, lb.logPath);
      log->readRecord(k, entry);
    }
    text += logbook::EntryLine(entry, lb.dayNames);
    text += "\r\n";
    if (text.size() >= kFlushBytes) {
      check(out.write(text));
      text.clear();
    }
  }
  if (log) log->close();
  check(out.write(text));
  check(out.commit());
}

}  // namespace ops
