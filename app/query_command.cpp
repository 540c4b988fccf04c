#include "app/query_command.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// What each code page 437 byte gives in a character set, made once from
// Charset::text of that byte alone (text converts byte by byte), so that a
// line is put together by lookups instead of a conversion per record.
class ByteTexts {
 public:
  explicit ByteTexts(const platform::Charset& cs) {
    for (int c = 0; c < 256; ++c) {
      const char byte = char(c);
      texts_[size_t(c)] = cs.text(std::string_view(&byte, 1));
    }
  }
  // Appends the text of the code page 437 bytes to out.
  void append(std::string& out, std::string_view cp437) const {
    for (const char byte : cp437) out += texts_[uint8_t(byte)];
  }

 private:
  std::array<std::string, 256> texts_;
};

// The answer's lines, written out through one buffer in large blocks.
class Answer {
 public:
  explicit Answer(std::FILE* out) : out_(out) { text_.reserve(kBlock + 512); }
  std::string& text() { return text_; }
  // Writes what is held once a block is full.
  void lineDone() {
    if (text_.size() >= kBlock) flush();
  }
  void flush() {
    std::fwrite(text_.data(), 1, text_.size(), out_);
    text_.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::FILE* out_;
  std::string text_;
};

// Appends one CSV field: quoted when it holds a comma, a quote or a line
// end, its quotes doubled (RFC 4180).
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

// Appends a field of code page 437 text, its trailing blanks cut, in UTF-8
// as a CSV field. The text is made in place and moved into quotes only
// when it needs them.
void AppendUtf8CsvField(std::string& line, std::string_view cp437, const ByteTexts& utf8) {
  const size_t start = line.size();
  utf8.append(line, platform::TrimTrailingBlanks(cp437, " "));
  if (std::string_view(line).substr(start).find_first_of(",\"\r\n") == std::string_view::npos)
    return;
  const std::string text = line.substr(start);
  line.resize(start);
  AppendCsvField(line, text);
}

template <size_t N>
std::string_view FieldOf(const char (&field)[N]) {
  return std::string_view(field, N);
}

void AppendCsvRow(std::string& line, const logbook::LogRecord& r, const logbook::DayNames& names,
                  const ByteTexts& utf8) {
  AppendCsvField(line, logbook::DayName(names, r.day));
  line += ',';
  AppendUtf8CsvField(line, FieldOf(r.time), utf8);
  line += ',';
  AppendUtf8CsvField(line, FieldOf(r.station), utf8);
  line += ',';
  AppendUtf8CsvField(line, FieldOf(r.frequencies), utf8);
  line += "\r\n";
}

// The entry's line as F3 lists it, in the output's set, without trailing
// blanks.
void AppendEntryLine(std::string& line, const logbook::LogRecord& r, const logbook::DayNames& names,
                     const ByteTexts& texts) {
  const size_t start = line.size();
  const std::string& day = logbook::DayName(names, r.day);
  char head[10];
  std::memset(head, ' ', sizeof head);
  std::memcpy(head, day.data(), std::min(day.size(), size_t(9)));
  texts.append(line, std::string_view(head, sizeof head));
  texts.append(line, FieldOf(r.time));
  texts.append(line, " ");
  texts.append(line, FieldOf(r.station));
  texts.append(line, " ");
  texts.append(line, FieldOf(r.frequencies));
  const size_t kept =
      platform::TrimTrailingBlanks(std::string_view(line).substr(start), " ").size();
  line.resize(start + kept);
  line += '\n';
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
  if (q.tunedHz) f.khzWithin = ops::WithinOneKhz(*q.tunedHz);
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
  const ByteTexts texts(c.query.csv ? platform::Charset() : cs);

  Answer answer(out);
  if (c.query.csv) answer.text() += "day,time,station,khz\r\n";
  // Records as the full-screen load counts them; the bytes missing from a
  // last, partial one read as blanks.
  const int32_t count = logbook::RecordCountForLength(int64_t(bytes.size()));
  int32_t shown = 0;
  for (int32_t n = 0; n < count; ++n) {
    logbook::LogRecord r;
    char* to = reinterpret_cast<char*>(&r);
    const size_t at = size_t(n) * logbook::kRecordSize;
    const size_t have = at < bytes.size() ? std::min(bytes.size() - at, sizeof r) : 0;
    bytes.copy(to, have, at);
    std::fill(to + have, to + sizeof r, ' ');
    if (!ops::Matches(r, filter)) continue;
    ++shown;
    if (c.query.csv)
      AppendCsvRow(answer.text(), r, names, texts);
    else
      AppendEntryLine(answer.text(), r, names, texts);
    answer.lineDone();
  }
  answer.flush();
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orlx: cannot write the answer of the query\n");
    return 2;
  }
  return shown > 0 ? 0 : 1;
}

}  // namespace app
