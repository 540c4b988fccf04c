#include "app/query_command.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "log/log_file.h"
#include "log/log_record.h"
#include "log/log_shape.h"
#include "ops/log_query.h"
#include "platform/byte_texts.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/output_blocks.h"
#include "platform/text_parts.h"
#include "screen/utc_clock.h"

namespace app {

namespace {

// Whether any of the 8 bytes of w is below 0x20, above 0x7E, a comma or a
// quote (the word tests of "Bit Twiddling Hacks": a byte less than n, more
// than n, equal to zero).
bool AnyNotPlain(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = kOnes * 0x80;
  const auto hasZero = [](uint64_t x) { return (x - kOnes) & ~x & kHighs; };
  const uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;
  const uint64_t above = ((w + kOnes * (127 - 0x7E)) | w) & kHighs;
  return (below | above | hasZero(w ^ (kOnes * ',')) | hasZero(w ^ (kOnes * '"'))) != 0;
}

// What each code page 437 byte gives in a character set, made once from
// Charset::text of that byte alone (text converts byte by byte), so that a
// line is put together by lookups instead of a conversion per record.
class ByteTexts {
 public:
  explicit ByteTexts(const platform::Charset& cs)
      : table_([&cs](char byte) { return cs.text(std::string_view(&byte, 1)); }) {
    for (int c = 0; c < 256; ++c) {
      const std::string& t = table_.text(uint8_t(c));
      const bool special = t.find_first_of(",\"\r\n") != std::string::npos;
      kind_[size_t(c)] =
          uint8_t((table_.same(uint8_t(c)) ? 0 : kChanged) | (special ? kCsvSpecial : 0));
    }
  }
  // What the bytes have among them: kChanged when a byte's text is not the
  // byte itself, kCsvSpecial when a text holds a comma, a quote or a line
  // end (all ASCII, so a concatenation holds one only where a piece does).
  static constexpr uint8_t kChanged = 1, kCsvSpecial = 2;
  uint8_t kinds(const char* cp437, size_t n) const {
    uint8_t all = 0;
    for (size_t i = 0; i < n; ++i) all |= kind_[uint8_t(cp437[i])];
    return all;
  }
  // The most bytes n code page 437 bytes can give.
  size_t room(size_t n) const { return n * table_.longest(); }
  // Whether the bytes are all printable ASCII other than a comma or a
  // quote, and the set gives each as itself: 8 bytes compared at a time.
  bool plain(const char* cp437, size_t n) const {
    if (!table_.asciiSame()) return false;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, cp437 + i, 8);
      if (AnyNotPlain(w)) return false;
    }
    for (; i < n; ++i)
      if (kind_[uint8_t(cp437[i])] != 0 || cp437[i] < 0x20) return false;
    return true;
  }
  // Writes the text of the code page 437 bytes at to, which has room(n)
  // bytes; returns the end of what was written.
  char* put(char* to, const char* cp437, size_t n) const {
    if (plain(cp437, n)) {
      std::memcpy(to, cp437, n);
      return to + n;
    }
    return table_.put(to, std::string_view(cp437, n));
  }

 private:
  platform::ByteTextTable table_;
  std::array<uint8_t, 256> kind_{};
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

// The length of a code page 437 field without its trailing blanks, 8
// bytes looked at a time from the end.
size_t TrimmedLength(const char* field, size_t n) {
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  for (; n >= 8; n -= 8) {
    uint64_t w;
    std::memcpy(&w, field + n - 8, 8);
    // Little-endian: the last byte is the word's highest.
    if (const uint64_t x = w ^ kBlanks) return n - size_t(__builtin_clzll(x)) / 8;
  }
  while (n > 0 && field[n - 1] == ' ') --n;
  return n;
}

char* PutQuotedCsvField(char* to, const char* cp437, size_t n, const ByteTexts& utf8);

// Writes a field of code page 437 text, its trailing blanks cut, in UTF-8
// as a CSV field at to (room for 2 * ByteTexts::room(n) + 2 bytes);
// returns the end.
char* PutUtf8CsvField(char* to, const char* cp437, size_t n, const ByteTexts& utf8) {
  n = TrimmedLength(cp437, n);
  if (utf8.plain(cp437, n)) {
    std::memcpy(to, cp437, n);
    return to + n;
  }
  if (!(utf8.kinds(cp437, n) & ByteTexts::kCsvSpecial)) return utf8.put(to, cp437, n);
  return PutQuotedCsvField(to, cp437, n, utf8);
}

// The field of PutUtf8CsvField that needs quotes.
char* PutQuotedCsvField(char* to, const char* cp437, size_t n, const ByteTexts& utf8) {
  std::string text(utf8.room(n), '\0');
  text.resize(size_t(utf8.put(text.data(), cp437, n) - text.data()));
  std::string quoted;
  AppendCsvField(quoted, text);
  std::memcpy(to, quoted.data(), quoted.size());
  return to + quoted.size();
}

// What every day code gives at the start of a line: the CSV field with its
// comma, and the head of the F3 line (the name in 9 columns and a blank)
// in the output's set. Codes outside 0..10 have no name.
struct DayHeads {
  explicit DayHeads(const ByteTexts& texts) {
    logbook::DayNames names;
    logbook::FillDayNames(names);
    for (int d = -1; d <= 10; ++d) {
      const std::string& day = logbook::DayName(names, d);
      std::string& csvHead = csv[size_t(d + 1)];
      AppendCsvField(csvHead, day);
      csvHead += ',';
      char head[10];
      std::memset(head, ' ', sizeof head);
      std::memcpy(head, day.data(), std::min(day.size(), size_t(9)));
      std::string& lineHead = line[size_t(d + 1)];
      lineHead.resize(texts.room(sizeof head));
      lineHead.resize(size_t(texts.put(lineHead.data(), head, sizeof head) - lineHead.data()));
    }
  }
  // Element 0 for every code outside 0..10.
  const std::string& csvOf(int16_t day) const { return csv[day >= 0 && day <= 10 ? day + 1 : 0]; }
  const std::string& lineOf(int16_t day) const { return line[day >= 0 && day <= 10 ? day + 1 : 0]; }
  std::array<std::string, 12> csv, line;
};

void PutCsvRow(platform::OutputBlocks& answer, const logbook::LogRecord& r, const DayHeads& days,
               const ByteTexts& utf8) {
  const std::string& head = days.csvOf(r.day);
  // A quoted field at most doubles, with its two quotes.
  char* const start = answer.room(head.size() + 3 * (2 * utf8.room(30) + 3) + 2);
  char* to = start;
  std::memcpy(to, head.data(), head.size());
  to += head.size();
  to = PutUtf8CsvField(to, r.time, sizeof r.time, utf8);
  *to++ = ',';
  to = PutUtf8CsvField(to, r.station, sizeof r.station, utf8);
  *to++ = ',';
  to = PutUtf8CsvField(to, r.frequencies, sizeof r.frequencies, utf8);
  *to++ = '\r';
  *to++ = '\n';
  answer.keep(to);
}

// The entry's line as F3 lists it, in the output's set, without trailing
// blanks.
void PutEntryLine(platform::OutputBlocks& answer, const logbook::LogRecord& r, const DayHeads& days,
                  const ByteTexts& texts) {
  const std::string& head = days.lineOf(r.day);
  char* const start = answer.room(head.size() + texts.room(66) + 1);
  char* to = start;
  std::memcpy(to, head.data(), head.size());
  to += head.size();
  char rest[66];
  std::memcpy(rest, r.time, sizeof r.time);
  rest[4] = ' ';
  std::memcpy(rest + 5, r.station, sizeof r.station);
  rest[35] = ' ';
  std::memcpy(rest + 36, r.frequencies, sizeof r.frequencies);
  to = texts.put(to, rest, sizeof rest);
  while (to > start && to[-1] == ' ') --to;
  *to++ = '\n';
  answer.keep(to);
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
    f.day = clock.utcDay;
    if (q.now) f.slot = ops::SlotSearchKey(now);
  }
  if (q.slot) f.slot = ops::SlotSearchKey(*q.slot);
  if (q.day != 0) f.day = screen::Weekday(q.day);
  if (q.station) f.station = ops::FoldedText(cs.cp437Of(*q.station, true));
  f.khz = q.khz;
  if (q.tunedHz) f.khzWithin = ops::WithinOneKhz(*q.tunedHz);
  return f;
}

// Reads the rest of the settled file through one buffer of whole records
// and puts each that passes into the answer, every byte read into shape.
// Returns the read's error, with *shown the entries put.
platform::DosError AnswerFrom(platform::SettledFile& file, const LogQueryWords& q,
                              const ops::LogFilter& filter, const ByteTexts& texts,
                              platform::OutputBlocks& answer, logbook::LogShape& shape,
                              int32_t* shown) {
  const DayHeads days(texts);
  ops::CandidateScan scan(filter);
  const auto put = [&](const logbook::LogRecord& r) {
    if (!ops::Matches(r, filter)) return;
    ++*shown;
    if (q.csv)
      PutCsvRow(answer, r, days, texts);
    else
      PutEntryLine(answer, r, days, texts);
  };
  // 2048 records are 33 pages: each read takes whole pages of the file
  // into whole pages of the buffer, and ends on a record's end.
  constexpr size_t kRecord = logbook::kRecordSize, kRecords = 2048, kPage = 4096;
  static_assert(kRecords * kRecord % kPage == 0);
  struct PageBuffer {
    char* bytes = static_cast<char*>(std::aligned_alloc(kPage, kRecords* kRecord));
    ~PageBuffer() { std::free(bytes); }
    char* get() const { return bytes; }
  } buffer;
  if (!buffer.get()) throw std::bad_alloc();
  int64_t total = 0;
  for (;;) {
    size_t got = 0;
    if (const platform::DosError e = file.read(buffer.get(), kRecords * kRecord, &got);
        e != platform::DosError::kNone)
      return e;
    total += int64_t(got);
    shape.add(std::string_view(buffer.get(), got));
    const size_t whole = got / kRecord;
    const std::vector<uint8_t>& marks = scan.mark(buffer.get(), whole);
    for (size_t n = 0; n < whole; ++n) {
      if (!marks[n]) continue;
      logbook::LogRecord r;
      std::memcpy(&r, buffer.get() + n * kRecord, kRecord);
      put(r);
    }
    if (got == kRecords * kRecord) continue;
    // Records as the full-screen load counts them: a last, partial one by
    // the log's rule.
    if (const std::optional<logbook::LogRecord> last = logbook::PartialLastRecord(
            std::string_view(buffer.get() + whole * kRecord, got % kRecord), total))
      put(*last);
    return platform::DosError::kNone;
  }
}

}  // namespace

int RunQuery(const CommandLine& c, platform::Machine& m, const platform::Charset& cs,
             const std::string& logPath, std::FILE* out, std::FILE* err) {
  std::string notAFile;
  platform::PendingRewrite pending;
  platform::SettledFile file(m.disk);
  platform::DosError e = file.open(logPath, &notAFile, &pending);
  if (e == platform::DosError::kFileNotFound) {
    // Not an empty answer: the query was asked in the wrong folder.
    const size_t slash = logPath.rfind('/');
    std::fprintf(err, "orlx: no %s in this folder\n",
                 logPath.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    return 2;
  }
  if (e == platform::DosError::kNone && pending.kind != platform::PendingRewrite::Kind::kNone) {
    std::fprintf(err, "%s\n", platform::PendingRewriteText(logPath, pending).c_str());
    return 2;
  }
  // Held whole while the log is read and written out after, so that a
  // slow reader of the output never holds the log's lock.
  platform::OutputBlocks answer;
  logbook::LogShape shape;
  int32_t shown = 0;
  if (e == platform::DosError::kNone) {
    const ops::LogFilter filter = FilterOf(c.query, m, cs);
    const ByteTexts texts(c.query.csv ? platform::Charset() : cs);
    if (c.query.csv) {
      const char kHeader[] = "day,time,station,khz\r\n";
      char* to = answer.room(sizeof kHeader);
      std::memcpy(to, kHeader, sizeof kHeader - 1);
      answer.keep(to + sizeof kHeader - 1);
    }
    e = AnswerFrom(file, c.query, filter, texts, answer, shape, &shown);
  }
  // The whole log is read: a rewrite may go on while the answer goes out.
  file.close();
  if (e != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", logPath.c_str(), platform::DosErrorText(e));
    if (!notAFile.empty()) std::fprintf(err, "orlx: %s is %s\n", logPath.c_str(), notAFile.c_str());
    return 2;
  }
  // Its lines would be garbage: no answer at all.
  if (shape.notALog()) {
    std::fprintf(err, "orlx: %s\n", logbook::NotALogLine(logPath, shape).c_str());
    return 2;
  }
  answer.write(out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orlx: cannot write the answer of the query\n");
    return 2;
  }
  return shown > 0 ? 0 : 1;
}

void PutEntryLines(const std::vector<logbook::LogRecord>& entries, const platform::Charset& cs,
                   platform::OutputBlocks& lines) {
  const ByteTexts texts(cs);
  const DayHeads days(texts);
  for (const logbook::LogRecord& r : entries) PutEntryLine(lines, r, days, texts);
}

}  // namespace app
