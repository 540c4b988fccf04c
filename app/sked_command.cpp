#include "app/sked_command.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "log/log_record.h"
#include "log/log_shape.h"
#include "ops/frequencies.h"
#include "ops/log_query.h"
#include "ops/schedule_import.h"
#include "ops/schedule_query.h"
#include "platform/byte_texts.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/limited_read.h"
#include "platform/output_blocks.h"
#include "platform/text_parts.h"
#include "screen/utc_clock.h"

namespace app {

namespace {

using std::chrono::days;
using std::chrono::sys_days;

constexpr size_t kMalformedShown = 20;

// The columns of a line, in their order; the rest of the schedule's
// columns go to the CSV only.
constexpr ops::ScheduleColumn kShown[] = {
    ops::kColumnKhz,     ops::kColumnTime,      ops::kColumnDays,  ops::kColumnItu,
    ops::kColumnStation, ops::kColumnLanguages, ops::kColumnTarget};
constexpr char kCsvHeader[] =
    "khz,time,days,itu,station,language,target,remarks,p,start,stop,mark\r\n";

// What each Latin-1 byte of the schedule gives in the output's set, with
// its width in characters, made once so that a line is put together by
// lookups.
class Latin1Texts {
 public:
  explicit Latin1Texts(const platform::Charset& cs) : table_(Latin1TextOf(cs)) {
    for (int c = 0; c < 256; ++c) {
      const std::string& text = table_.text(uint8_t(c));
      widths_[size_t(c)] = cs.utf8() ? std::count_if(text.begin(), text.end(),
                                                     [](char b) { return (b & 0xC0) != 0x80; })
                                     : text.size();
    }
    oneWide_ = std::all_of(widths_.begin(), widths_.end(), [](size_t w) { return w == 1; });
  }
  // The most bytes the text of one byte takes.
  size_t longest() const { return table_.longest(); }
  // Writes the text at `to`, which has room for longest() bytes for each
  // byte of it, and moves `to` past it; returns its width. Text known to be
  // printable ASCII (`ascii`), as most lines are whole, is copied with no
  // look.
  size_t put(char*& to, std::string_view latin1, bool ascii) const {
    if (ascii) {
      to = std::copy(latin1.begin(), latin1.end(), to);
      return latin1.size();
    }
    to = table_.put(to, latin1);
    return width(latin1);
  }
  size_t width(std::string_view latin1) const {
    if (oneWide_) return latin1.size();  // UTF-8: every character one wide
    size_t w = 0;
    for (const char byte : latin1) w += widths_[uint8_t(byte)];
    return w;
  }

 private:
  // The text of one Latin-1 byte in the set: a control character as '?'.
  static std::function<std::string(char)> Latin1TextOf(const platform::Charset& cs) {
    return [&cs](char byte) {
      const uint8_t c = uint8_t(byte);
      std::string text;
      if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
        text.assign(1, '?');  // a control character
      } else if (c < 0x80) {
        text = std::string(1, byte);
      } else if (cs.utf8()) {
        platform::AppendUtf8(text, char32_t(c));  // Latin-1 is Unicode's first 256
      } else if (!platform::Recode(std::string_view(&byte, 1), "ISO-8859-1", cs.name().c_str(),
                                   &text)) {
        // Not in the set: its nearest form, as the log's lines show it.
        ops::TextChanges ignored;
        text = cs.text(ops::Latin1ToCp437(std::string_view(&byte, 1), &ignored));
      }
      return text;
    };
  }

  platform::ByteTextTable table_;
  std::array<size_t, 256> widths_{};
  bool oneWide_ = false;  // every byte gives one character
};

bool NeedsQuotes(char c) {
  return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// One CSV field of Latin-1 text in UTF-8, written at `to`: quoted when it
// holds a comma, a quote or a line end, its quotes doubled (RFC 4180).
void PutCsvField(char*& to, std::string_view latin1, bool ascii, const Latin1Texts& utf8) {
  if (std::none_of(latin1.begin(), latin1.end(), NeedsQuotes)) {
    utf8.put(to, latin1, ascii);
    return;
  }
  *to++ = '"';
  for (size_t at = 0; at < latin1.size();) {
    const size_t quote = std::min(latin1.find('"', at), latin1.size());
    utf8.put(to, latin1.substr(at, quote - at), ascii);
    if (quote < latin1.size()) {
      *to++ = '"';
      *to++ = '"';
    }
    at = quote + 1;
  }
  *to++ = '"';
}

// Every column of the row, then the mark, and CR LF.
void PutCsvRow(platform::OutputBlocks& out, const ops::SkedRow& r, const Latin1Texts& utf8) {
  size_t most = 4;  // the mark and the line end
  for (size_t i = 0; i < r.columns.size(); ++i)
    most += 3 + 2 * r.columns[i].size() * utf8.longest();
  char* to = out.room(most);
  const bool ascii = platform::IsPrintableAscii(r.columns.line());
  for (size_t i = 0; i < r.columns.size(); ++i) {
    PutCsvField(to, r.columns[i], ascii, utf8);
    *to++ = ',';
  }
  if (r.marked) *to++ = '*';
  *to++ = '\r';
  *to++ = '\n';
  out.keep(to);
}

using ShownWidths = std::array<size_t, std::size(kShown)>;

// Where the shown columns stand in a line: each one's width over all the
// rows, and its first place, after the mark and a blank: the kHz
// right-aligned in its width, the others two blanks apart; a column empty
// on every row takes no place.
struct LineLayout {
  ShownWidths widths{}, places{};
  size_t width = 0;  // of a line with every column, the mark too
};

LineLayout LayoutOf(const std::vector<ops::SkedRow>& rows, const Latin1Texts& texts) {
  LineLayout l;
  for (const ops::SkedRow& r : rows)
    for (size_t i = 0; i < std::size(kShown); ++i)
      l.widths[i] = std::max(l.widths[i], texts.width(r.columns[kShown[i]]));
  l.width = 2;
  for (size_t i = 0; i < std::size(kShown); ++i) {
    if (l.widths[i] == 0) continue;
    if (i > 0) l.width += 2;
    l.places[i] = l.width;
    l.width += l.widths[i];
  }
  return l;
}

// A line as the layout places it, without its trailing blanks. A line of
// printable ASCII, as most are, has each column's bytes at the column's
// place; any other goes through the output's set column by column.
void PutLine(platform::OutputBlocks& out, const ops::SkedRow& r, const LineLayout& l,
             const Latin1Texts& texts) {
  const std::string_view line = r.columns.line();
  char* const begin = out.room(l.width + line.size() * texts.longest() + 1);
  char* end = begin + 1;
  if (platform::IsPrintableAscii(line)) {
    std::memset(begin, ' ', l.width);
    for (size_t i = 0; i < std::size(kShown); ++i) {
      const std::string_view column = r.columns[kShown[i]];
      if (column.empty()) continue;
      char* const at = begin + l.places[i] + (i == 0 ? l.widths[0] - column.size() : 0);
      end = std::copy(column.begin(), column.end(), at);
    }
  } else {
    char* to = begin + 2;
    for (size_t i = 0; i < std::size(kShown); ++i) {
      if (l.widths[i] == 0) continue;
      const std::string_view column = r.columns[kShown[i]];
      if (i == 0) {  // digits, as ParseScheduleLine checked
        to = std::fill_n(to, l.widths[0] - column.size(), ' ');
        to = std::copy(column.begin(), column.end(), to);
      } else {
        to = std::fill_n(to, 2, ' ');
        to = std::fill_n(to, l.widths[i] - texts.put(to, column, false), ' ');
      }
    }
    end = to;
  }
  begin[0] = r.marked ? '*' : ' ';
  begin[1] = ' ';
  while (end > begin && end[-1] == ' ') --end;
  *end++ = '\n';
  out.keep(end);
}

// The UTC instant, to the minute, as the log's queries read the clock:
// the PC clock set to run the default zone's hours behind UTC, those hours
// added back.
ops::SkedInstant UtcNow(platform::Machine& m) {
  screen::ClockState clock;
  screen::SetPcClockZone(m, clock);
  const platform::LocalDateTime t = m.host.localNow();
  const std::chrono::year_month_day ymd{std::chrono::year(t.year),
                                        std::chrono::month(unsigned(t.month)),
                                        std::chrono::day(unsigned(t.day))};
  const screen::UtcHour utc =
      screen::UtcHourOf(t.hour, screen::ZoneOffsetHours(clock.timeZoneName));
  return {sys_days(ymd) + days(utc.dayShift), utc.hour * 60 + t.minute};
}

// The filter of the words; the clock is read only when an instant is needed.
ops::SkedFilter FilterOf(const CommandLine& c, platform::Machine& m, const platform::Charset& cs) {
  ops::SkedFilter f;
  f.chosen = c.filter;
  if (c.query.tunedHz) {
    const ops::KhzRange near = ops::WithinOneKhz(*c.query.tunedHz);
    f.chosen.khzRange = true;
    f.chosen.lowKhz = near.low;
    f.chosen.highKhz = near.high;
  }
  if (c.query.station) f.find = ops::FoldedText(cs.cp437Of(*c.query.station, true));
  if (c.query.now || c.sked.atMinute >= 0 || c.sked.next > 0) {
    f.at = UtcNow(m);
    f.when = c.sked.next > 0 ? ops::SkedFilter::kStarting : ops::SkedFilter::kOnAir;
    f.window = c.sked.next;
  }
  if (c.sked.atMinute >= 0) {
    f.at.minute = c.sked.atMinute;
    if (c.query.day != 0) {  // 1 Sunday .. 7 Saturday: the next such day
      const int wanted = (c.query.day + 5) % 7;
      f.at.date += days((wanted - ops::ScheduleWeekday(f.at.date) + 7) % 7);
    }
  }
  return f;
}

void ReportMalformed(const std::string& file, const std::vector<ops::MalformedLine>& malformed,
                     std::FILE* err) {
  const size_t shown = std::min(malformed.size(), kMalformedShown);
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(err, "orlx: %s line %d: %s; skipped\n", file.c_str(), malformed[i].line,
                 malformed[i].why.c_str());
  if (!malformed.empty())
    std::fprintf(err, "orlx: %s: %zu malformed line%s skipped\n", file.c_str(), malformed.size(),
                 malformed.size() == 1 ? "" : "s");
}

// The log's bytes for the marks: none when there is no log. False, with
// the reason said, when it cannot be read whole or is not a log.
bool ReadLogForMarks(platform::Disk& disk, const std::string& logPath, std::string* bytes,
                     std::FILE* err) {
  std::string notAFile;
  platform::PendingRewrite pending;
  const platform::DosError e = platform::ReadSettledFile(disk, logPath, bytes, &notAFile, &pending);
  if (e == platform::DosError::kFileNotFound) {
    bytes->clear();
    return true;
  }
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", logPath.c_str(), platform::DosErrorText(e));
    if (!notAFile.empty()) std::fprintf(err, "orlx: %s is %s\n", logPath.c_str(), notAFile.c_str());
    return false;
  }
  if (pending.kind != platform::PendingRewrite::Kind::kNone) {
    std::fprintf(err, "%s\n", platform::PendingRewriteText(logPath, pending).c_str());
    return false;
  }
  logbook::LogShape shape;
  shape.add(*bytes);
  if (shape.notALog()) {
    std::fprintf(err, "orlx: %s\n", logbook::NotALogLine(logPath, shape).c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunSked(const CommandLine& c, platform::Machine& m, const platform::Charset& cs,
            const std::string& skedFromEnvironment, const std::string& logPath, std::FILE* out,
            std::FILE* err) {
  const std::string file = c.sked.file.empty() ? skedFromEnvironment : c.sked.file;
  if (file.empty()) {
    std::fprintf(err, "orlx: --sked needs the schedule's file, or ORLX_SKED naming it\n");
    return 2;
  }
  std::string schedule;
  bool over = false;
  int64_t size = -1;
  const platform::DosError e =
      platform::ReadFileAtMost(m.disk, file, ops::kMaxScheduleBytes, &schedule, &over, &size);
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", file.c_str(), platform::DosErrorText(e));
    return 2;
  }
  if (over) {
    std::fprintf(err, "orlx: cannot read %s: over the %u MB a schedule may have\n", file.c_str(),
                 unsigned(ops::kMaxScheduleBytes >> 20));
    return 2;
  }
  std::string log;
  if (!ReadLogForMarks(m.disk, logPath, &log, err)) return 2;

  const ops::SkedAnswer answer = ops::QuerySchedule(schedule, FilterOf(c, m, cs), log);
  if (!answer.notASchedule.empty()) {
    std::fprintf(err, "orlx: %s is not a schedule: %s\n", file.c_str(),
                 answer.notASchedule.c_str());
    return 2;
  }
  if (!c.noMessages) ReportMalformed(file, answer.malformed, err);

  platform::OutputBlocks lines(out);
  if (c.query.csv) {
    const Latin1Texts utf8{platform::Charset()};
    std::fputs(kCsvHeader, out);
    for (const ops::SkedRow& r : answer.rows) PutCsvRow(lines, r, utf8);
  } else {
    const Latin1Texts texts(cs);
    const LineLayout layout = LayoutOf(answer.rows, texts);
    for (const ops::SkedRow& r : answer.rows) PutLine(lines, r, layout, texts);
  }
  lines.write(out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orlx: cannot write the answer of the query\n");
    return 2;
  }
  return answer.rows.empty() ? 1 : 0;
}

}  // namespace app
