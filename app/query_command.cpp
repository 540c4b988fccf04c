#include "app/query_command.h"

#include <algorithm>
#include <string_view>

#include "log/log_file.h"
#include "log/log_record.h"
#include "ops/log_query.h"
#include "platform/dos_file.h"
#include "platform/journal.h"
#include "platform/text_parts.h"
#include "screen/utc_clock.h"

namespace app {

namespace {

// One CSV field: quoted when it holds a comma, a quote or a line end, its
// quotes doubled (RFC 4180).
void AppendCsvField(std::string& line, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    line += field;
    return;
  }
  line += '"';
  for (const char ch : field) {
    if (ch == '"') line += '"';
    line += ch;
  }
  line += '"';
}

template <size_t N>
std::string Utf8Field(const platform::Charset& utf8, const char (&field)[N]) {
  return utf8.text(platform::TrimTrailingBlanks(std::string_view(field, N), " "));
}

std::string CsvRow(const logbook::LogRecord& r, const logbook::DayNames& names,
                   const platform::Charset& utf8) {
  std::string line;
  AppendCsvField(line, logbook::DayName(names, r.day));
  line += ',';
  AppendCsvField(line, Utf8Field(utf8, r.time));
  line += ',';
  AppendCsvField(line, Utf8Field(utf8, r.station));
  line += ',';
  AppendCsvField(line, Utf8Field(utf8, r.frequencies));
  line += "\r\n";
  return line;
}

// The filters of the query; the clock is read only when a slot needs its
// day or is the current one.
ops::LogFilter FilterOf(const LogQueryWords& q, platform::Machine& m, const platform::Charset& cs) {
  ops::LogFilter f;
  if (q.now || (q.slot && q.day == 0)) {
    // The clock as Track Mode sets and reads it. The zone only sets how far
    // the PC clock runs behind the system's UTC, so any zone gives the same
    // UTC slot and day: the default one is taken.
    screen::ClockState clock;
    screen::SetPcClockZone(m, clock);
    const std::string now = screen::UtcSlotTime(m, clock);
    f.day = ops::UtcWeekday(clock.utcDayCode);
    if (q.now) f.slot = ops::SlotSearchKey(now);
  }
  if (q.slot) f.slot = ops::SlotSearchKey(*q.slot);
  if (q.day != 0) f.day = q.day;
  if (q.station) f.station = ops::FoldedText(cs.cp437Of(*q.station, true));
  f.khz = q.khz;
  return f;
}

}  // namespace

int RunQuery(const CommandLine& c, platform::Machine& m, const platform::Charset& cs,
             const std::string& logPath, std::FILE* out, std::FILE* err) {
  std::string bytes, notAFile;
  platform::PendingRewrite pending;
  const platform::DosError e =
      platform::ReadSettledFile(m.disk, logPath, &bytes, &notAFile, &pending);
  if (e == platform::DosError::kFileNotFound) {
    // Not an empty answer: the query was asked in the wrong folder.
    const size_t slash = logPath.rfind('/');
    std::fprintf(err, "orlx: no %s in this folder\n",
                 logPath.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    return 2;
  }
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", logPath.c_str(), platform::DosErrorText(e));
    if (!notAFile.empty()) std::fprintf(err, "orlx: %s is %s\n", logPath.c_str(), notAFile.c_str());
    return 2;
  }
  if (pending.kind == platform::PendingRewrite::Kind::kRunning) {
    std::fprintf(err, "%s is being rewritten\n", logPath.c_str());
    return 2;
  }
  if (pending.kind == platform::PendingRewrite::Kind::kCutShort) {
    std::fprintf(err, "%s is half-rewritten; finish it by starting ORLX in %s\n", logPath.c_str(),
                 pending.folder.c_str());
    return 2;
  }
  const ops::LogFilter filter = FilterOf(c.query, m, cs);
  logbook::DayNames names;
  logbook::FillDayNames(names);
  const platform::Charset utf8;

  if (c.query.csv) std::fputs("day,time,station,khz\r\n", out);
  // Records as the full-screen load counts them; the bytes missing from a
  // last, partial one read as blanks.
  const int32_t count = logbook::RecordCountForLength(int64_t(bytes.size()));
  int32_t shown = 0;
  std::string line;
  for (int32_t n = 0; n < count; ++n) {
    logbook::LogRecord r;
    char* to = reinterpret_cast<char*>(&r);
    const size_t at = size_t(n) * logbook::kRecordSize;
    const size_t have = at < bytes.size() ? std::min(bytes.size() - at, sizeof r) : 0;
    bytes.copy(to, have, at);
    std::fill(to + have, to + sizeof r, ' ');
    if (!ops::Matches(r, filter)) continue;
    ++shown;
    if (c.query.csv) {
      line = CsvRow(r, names, utf8);
    } else {
      line = platform::TrimTrailingBlanks(cs.text(logbook::EntryLine(r, names)), " ");
      line += '\n';
    }
    std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orlx: cannot write the answer of the query\n");
    return 2;
  }
  return shown > 0 ? 0 : 1;
}

}  // namespace app
