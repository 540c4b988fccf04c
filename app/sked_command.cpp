#include "app/sked_command.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/log_record.h"
#include "log/log_shape.h"
#include "ops/frequencies.h"
#include "ops/listener_place.h"
#include "ops/log_query.h"
#include "ops/schedule_import.h"
#include "ops/schedule_query.h"
#include "ops/sked_places.h"
#include "platform/file_error.h"
#include "platform/journal.h"
#include "platform/output_blocks.h"
#include "platform/text_parts.h"
#include "screen/rig_status.h"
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

// What the schedule's text (UTF-8) gives in the output's set, with its
// width in columns: in UTF-8 each character as it is (platform::CharWidth
// columns wide); in an 8-bit set
// the set's byte for it, else its nearest form as the log's lines show
// it. A control character gives '?'. The texts of an 8-bit set are made
// once for Latin-1's characters, and for any other as it comes.
class OutputTexts {
 public:
  explicit OutputTexts(const platform::Charset& cs) : cs_(cs) {
    if (cs.utf8()) return;
    for (char32_t u = 0; u < 0x100; ++u)
      latin1_[u] = u >= 0x20 && u < 0x7F ? std::string(1, char(u)) : TextOf(u);
  }
  // The most bytes the text of one byte of the schedule's text takes.
  size_t longest() const { return cs_.utf8() ? 1 : kMostPerByte; }
  // Writes the text at `to`, which has room for longest() bytes for each
  // byte of it, and moves `to` past it; returns its width. Runs of
  // printable ASCII are copied at once; text known to be printable ASCII
  // (`ascii`), as most lines are whole, is copied with no look.
  size_t put(char*& to, std::string_view utf8, bool ascii) const {
    if (ascii) {
      to = std::copy(utf8.begin(), utf8.end(), to);
      return utf8.size();
    }
    size_t width = 0;
    for (size_t at = 0; at < utf8.size();) {
      // Printable ASCII stays as it is in every set.
      const size_t run = platform::PrintableAsciiRun(utf8.substr(at));
      std::memcpy(to, utf8.data() + at, run);
      to += run;
      width += run;
      at += run;
      if (at == utf8.size()) break;
      const platform::Utf8Char c = platform::DecodeUtf8Char(utf8.substr(at));
      const bool valid = c.kind == platform::Utf8Char::kChar;
      if (cs_.utf8() && valid && c.ch >= 0xA0) {
        to = std::copy_n(utf8.data() + at, c.length, to);
        width += size_t(platform::CharWidth(c.ch));
      } else if (cs_.utf8() || !valid) {
        *to++ = '?';
        ++width;
      } else {
        const std::string& text = textOf(c.ch);
        to = std::copy(text.begin(), text.end(), to);
        width += text.size();
      }
      at += valid ? c.length : 1;
    }
    return width;
  }
  size_t width(std::string_view utf8) const {
    size_t width = 0;
    for (size_t at = 0; at < utf8.size();) {
      const size_t run = platform::PrintableAsciiRun(utf8.substr(at));
      width += run;
      at += run;
      if (at == utf8.size()) break;
      const platform::Utf8Char c = platform::DecodeUtf8Char(utf8.substr(at));
      const bool valid = c.kind == platform::Utf8Char::kChar;
      if (!valid || (cs_.utf8() && c.ch < 0xA0))
        ++width;  // '?'
      else
        width += cs_.utf8() ? size_t(platform::CharWidth(c.ch)) : textOf(c.ch).size();
      at += valid ? c.length : 1;
    }
    return width;
  }
  // The text of a message in the output's set.
  std::string text(std::string_view utf8) const {
    std::string out(utf8.size() * longest(), '\0');
    char* to = out.data();
    put(to, utf8, false);
    out.resize(size_t(to - out.data()));
    return out;
  }

 private:
  // A nearest form longer than this for each byte of the character is
  // shown as '?': none of Latin-1's is.
  static constexpr size_t kMostPerByte = 4;

  // An 8-bit set's text for u.
  std::string TextOf(char32_t u) const {
    if (u < 0x20 || (u >= 0x7F && u < 0xA0)) return "?";  // a control character
    std::string utf8, text;
    platform::AppendUtf8(utf8, u);
    if (!platform::Recode(utf8, "UTF-8", cs_.name().c_str(), &text)) {
      // Not in the set: its nearest form, as the log's lines show it.
      ops::TextChanges ignored;
      text = cs_.text(ops::Cp437OfScheduleText(utf8, &ignored));
    }
    return text.size() > kMostPerByte * utf8.size() ? "?" : text;
  }
  const std::string& textOf(char32_t u) const {
    if (u < 0x100) return latin1_[u];
    auto [at, isNew] = beyondLatin1_.try_emplace(u);
    if (isNew) at->second = TextOf(u);
    return at->second;
  }

  platform::Charset cs_;
  std::array<std::string, 256> latin1_;
  mutable std::unordered_map<char32_t, std::string> beyondLatin1_;
};

bool NeedsQuotes(char c) {
  return c == ',' || c == '"' || c == '\r' || c == '\n';
}

// One CSV field of the schedule's text in UTF-8, written at `to`: quoted when it
// holds a comma, a quote or a line end, its quotes doubled (RFC 4180).
void PutCsvField(char*& to, std::string_view text, bool ascii, const OutputTexts& utf8) {
  if (std::none_of(text.begin(), text.end(), NeedsQuotes)) {
    utf8.put(to, text, ascii);
    return;
  }
  *to++ = '"';
  for (size_t at = 0; at < text.size();) {
    const size_t quote = std::min(text.find('"', at), text.size());
    utf8.put(to, text.substr(at, quote - at), ascii);
    if (quote < text.size()) {
      *to++ = '"';
      *to++ = '"';
    }
    at = quote + 1;
  }
  *to++ = '"';
}

// Every column of the row, then the mark, and CR LF.
void PutCsvRow(platform::OutputBlocks& out, const ops::SkedRow& r, const OutputTexts& utf8,
               std::string_view placeFields = {}) {
  size_t most = 4 + 2 * placeFields.size();  // the mark, the place's fields, the line end
  for (size_t i = 0; i < r.columns.size(); ++i)
    most += 3 + 2 * r.columns[i].size() * utf8.longest();
  char* to = out.room(most);
  const bool ascii = platform::IsPrintableAscii(r.columns.line());
  for (size_t i = 0; i < r.columns.size(); ++i) {
    PutCsvField(to, r.columns[i], ascii, utf8);
    *to++ = ',';
  }
  if (r.marked) *to++ = '*';
  to = std::copy(placeFields.begin(), placeFields.end(), to);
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

LineLayout LayoutOf(const std::vector<ops::SkedRow>& rows, const OutputTexts& texts) {
  LineLayout l;
  for (const ops::SkedRow& r : rows) {
    // A line of printable ASCII, as most are, is as wide as its bytes.
    const bool ascii = platform::IsPrintableAscii(r.columns.line());
    for (size_t i = 0; i < std::size(kShown); ++i) {
      const std::string_view column = r.columns[kShown[i]];
      l.widths[i] = std::max(l.widths[i], ascii ? column.size() : texts.width(column));
    }
  }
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
             const OutputTexts& texts, std::string_view placeColumns = {}) {
  const std::string_view line = r.columns.line();
  char* const begin = out.room(l.width + line.size() * texts.longest() + 3 + placeColumns.size());
  char* end = begin + 1;
  const bool ascii = platform::IsPrintableAscii(line);
  if (ascii) {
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
  if (!placeColumns.empty()) {
    // After the line's columns, aligned: an ASCII line has its blanks up to
    // the layout's width; any other has each column filled to its width.
    if (ascii) end = begin + l.width;
    end = std::copy(placeColumns.begin(), placeColumns.end(), std::fill_n(end, 2, ' '));
  }
  while (end > begin && end[-1] == ' ') --end;
  *end++ = '\n';
  out.keep(end);
}

// The UTC instant, to the minute, as the log's queries read the clock.
ops::SkedInstant UtcNow(platform::Machine& m) {
  const std::chrono::sys_seconds now = screen::UtcNow(m);
  const sys_days day = std::chrono::floor<days>(now);
  return {day, int(std::chrono::duration_cast<std::chrono::minutes>(now - day).count())};
}

// The filter of the words; the clock is read only when an instant is needed.
ops::SkedFilter FilterOf(const CommandLine& c, platform::Machine& m, const platform::Charset& cs) {
  ops::SkedFilter f = SkedWordsFilter(c, cs);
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

// The malformed lines, their fields shown visibly in the output's set.
void ReportMalformed(const std::string& file, const std::vector<ops::MalformedLine>& malformed,
                     const OutputTexts& texts, std::FILE* err) {
  const size_t shown = std::min(malformed.size(), kMalformedShown);
  for (size_t i = 0; i < shown; ++i)
    std::fprintf(err, "orlx: %s line %d: %s; skipped\n", file.c_str(), malformed[i].line,
                 texts.text(platform::VisibleText(malformed[i].why)).c_str());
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

// The columns of where a line comes from: the site (its Remarks code and
// name, cut to kSiteWidth), the distance, the bearing and the path's light.
constexpr size_t kSiteWidth = 24;
constexpr char kCsvPlaceHeader[] = ",site,site_name,site_lat,site_lon,km,bearing,path";

struct PlaceAsked {
  ops::GeoPoint listener;
  ops::SiteTable sites{ops::BuiltinSites()};
  std::chrono::sys_seconds at;  // the instant of the path's light
  ops::PlaceFilter filter;
};

// The site's text, "code name", for a line.
std::string SiteText(const ops::SkedRow& r, const ops::SkedPlace& p) {
  if (p.site == nullptr) return "";
  const std::string_view code = platform::TrimBlanks(r.columns[ops::kColumnRemarks], " ");
  std::string text(code);
  if (!text.empty() && !p.site->name.empty()) text += ' ';
  text += p.site->name;
  return text;
}

// The first characters of UTF-8 text that fill at most `width` columns of
// the output, padded with blanks to it, in the output's set.
std::string FittedText(std::string_view utf8, size_t width, const OutputTexts& texts) {
  size_t at = 0, used = 0;
  while (at < utf8.size()) {
    const platform::Utf8Char c = platform::DecodeUtf8Char(utf8.substr(at));
    const size_t length = c.kind == platform::Utf8Char::kChar ? c.length : 1;
    const size_t w = texts.width(utf8.substr(at, length));
    if (used + w > width) break;
    used += w;
    at += length;
  }
  return texts.text(utf8.substr(0, at)) + std::string(width - used, ' ');
}

std::string PlaceColumns(const ops::SkedRow& r, const ops::SkedPlace& p, const OutputTexts& texts,
                         const std::string& degree) {
  std::string out = FittedText(SiteText(r, p), kSiteWidth, texts);
  if (!p.placed) return out;
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "  %5ld km  %3ld", std::lround(p.km),
                std::lround(p.bearing) % 360);
  out += numbers;
  out += degree;
  out += "  ";
  out += ops::PathLightName(p.light);
  return out;
}

std::string CsvPlaceFields(const ops::SkedRow& r, const ops::SkedPlace& p,
                           const OutputTexts& utf8) {
  std::string out = ",";
  if (p.site != nullptr) {
    const std::string_view code = platform::TrimBlanks(r.columns[ops::kColumnRemarks], " ");
    std::string field(code.size() * utf8.longest() * 2 + p.site->name.size() * 2 + 8, '\0');
    char* to = field.data();
    PutCsvField(to, code, false, utf8);
    *to++ = ',';
    PutCsvField(to, p.site->name, false, utf8);
    field.resize(size_t(to - field.data()));
    out += field;
  } else {
    out += ',';
  }
  if (!p.placed) return out + ",,,,,";
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, ",%.4f,%.4f,%ld,%ld,", p.site->point.lat,
                p.site->point.lon, std::lround(p.km), std::lround(p.bearing) % 360);
  return out + numbers + std::string(ops::PathLightName(p.light));
}

// The listener's place, the site list and the instant of the light, from
// the words; false with the reason on err (a place that is none, a list
// that cannot be read).
bool ReadPlaceAsked(const CommandLine& c, platform::Machine& m, const ops::SkedFilter& f,
                    PlaceAsked* asked, std::FILE* err) {
  ops::ListenerPlace place;
  std::string why;
  if (!ops::ParseListenerPlace(c.sked.qth, &place, &why)) {
    std::fprintf(err, "orlx: the listener's place (--qth or ORLX_QTH) %s\n", why.c_str());
    return false;
  }
  asked->listener = place.point;
  if (!c.sked.sites.empty()) {
    const ops::ScheduleText list = ops::ReadSchedule(m.disk, c.sked.sites);
    if (list.error != platform::DosError::kNone || list.tooLarge) {
      std::fprintf(err, "orlx: cannot read the site list %s: %s\n", c.sked.sites.c_str(),
                   list.tooLarge ? "too large" : platform::DosErrorText(list.error));
      return false;
    }
    ops::SiteListCounts counts;
    asked->sites = ops::SiteTable::OfText(list.text, &counts);
  }
  // The instant asked; for --list, which asks none, the present.
  asked->at = f.when == ops::SkedFilter::kAny
                  ? std::chrono::floor<std::chrono::minutes>(screen::UtcNow(m))
                  : std::chrono::sys_seconds(f.at.date) + std::chrono::minutes(f.at.minute);
  asked->filter.withinKm = c.sked.withinKm;
  if (c.sked.pathLight) {
    ops::PathLight light;
    ops::PathLightNamed(*c.sked.pathLight, &light);
    asked->filter.light = light;
  }
  return true;
}

// The rows that pass --within and --path, with their places; with --tuned
// nearest first.
void KeepPlacedRows(const CommandLine& c, const PlaceAsked& asked, std::vector<ops::SkedRow>* rows,
                    std::vector<ops::SkedPlace>* places) {
  std::vector<ops::SkedPlace> all = ops::PlacesOfRows(*rows, asked.sites, asked.listener, asked.at);
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (c.query.tunedHz) order = ops::NearestFirst(all);
  std::vector<ops::SkedRow> kept;
  places->clear();
  for (size_t i : order) {
    if (!ops::PassesPlaceFilter(all[i], asked.filter)) continue;
    kept.push_back((*rows)[i]);
    places->push_back(all[i]);
  }
  *rows = std::move(kept);
}

}  // namespace

ops::SkedFilter SkedWordsFilter(const CommandLine& c, const platform::Charset& cs) {
  ops::SkedFilter f;
  f.chosen = c.filter;
  if (c.query.tunedHz) {
    const ops::KhzRange near = ops::WithinOneKhz(*c.query.tunedHz);
    f.chosen.khzRange = true;
    f.chosen.lowKhz = near.low;
    f.chosen.highKhz = near.high;
  }
  if (c.query.station) f.find = ops::FoldedText(cs.cp437Of(*c.query.station, true));
  return f;
}

int ReadSkedInputs(const CommandLine& c, platform::Disk& disk,
                   const std::string& skedFromEnvironment, const std::string& logPath,
                   SkedInputs* in, std::FILE* err) {
  const std::string file = c.sked.file.empty() ? skedFromEnvironment : c.sked.file;
  if (file.empty()) {
    std::fprintf(err, "orlx: --sked needs the schedule's file, or ORLX_SKED naming it\n");
    return 2;
  }
  in->name = ops::ScheduleName(file);
  in->schedule = ops::ReadSchedule(disk, file);
  const ops::ScheduleText& schedule = in->schedule;
  const char* name = in->name.c_str();
  if (schedule.error != platform::DosError::kNone) {
    std::fprintf(err, "orlx: cannot read %s: %s\n", name, platform::DosErrorText(schedule.error));
    if (!schedule.notAFile.empty())
      std::fprintf(err, "orlx: %s is %s\n", name, schedule.notAFile.c_str());
    return 2;
  }
  if (schedule.tooLarge) {
    std::fprintf(err, "orlx: cannot read %s: over the %u MB a schedule may have\n", name,
                 unsigned(ops::kMaxScheduleBytes >> 20));
    return 2;
  }
  if (!ReadLogForMarks(disk, logPath, &in->log, err)) return 2;
  return -1;
}

void PutSkedLines(const CommandLine& c, const ops::SkedAnswer& answer, const platform::Charset& cs,
                  platform::OutputBlocks& lines, const std::vector<ops::SkedPlace>* places) {
  if (c.query.csv) {
    const OutputTexts utf8{platform::Charset()};
    // With a place, its columns go before the header's line end.
    const std::string header =
        places ? std::string(kCsvHeader, std::strlen(kCsvHeader) - 2) + kCsvPlaceHeader + "\r\n"
               : std::string(kCsvHeader);
    char* to = lines.room(header.size());
    lines.keep(std::copy(header.begin(), header.end(), to));
    for (size_t i = 0; i < answer.rows.size(); ++i)
      PutCsvRow(lines, answer.rows[i], utf8,
                places ? CsvPlaceFields(answer.rows[i], (*places)[i], utf8) : std::string());
  } else {
    const OutputTexts texts(cs);
    const LineLayout layout = LayoutOf(answer.rows, texts);
    const std::string degree = places ? texts.text("\u00B0") : std::string();
    // The place's columns made once for each ITU and Remarks.
    std::vector<std::string> columns;
    for (size_t i = 0; i < answer.rows.size(); ++i) {
      std::string_view shown;
      if (places) {
        const ops::SkedPlace& p = (*places)[i];
        if (p.same >= columns.size()) columns.resize(p.same + 1);
        if (columns[p.same].empty())
          columns[p.same] = PlaceColumns(answer.rows[i], p, texts, degree);
        shown = columns[p.same];
      }
      PutLine(lines, answer.rows[i], layout, texts, shown);
    }
  }
}

void ReportSkedMalformed(const CommandLine& c, const ops::SkedAnswer& answer,
                         const std::string& name, const platform::Charset& cs, std::FILE* err) {
  if (!c.noMessages) ReportMalformed(name, answer.malformed, OutputTexts(cs), err);
}

int PrintSkedAnswer(const CommandLine& c, const ops::SkedAnswer& answer, const std::string& name,
                    const platform::Charset& cs, std::FILE* out, std::FILE* err,
                    const std::vector<ops::SkedPlace>* places) {
  if (!answer.notASchedule.empty()) {
    std::fprintf(err, "orlx: %s is not a schedule: %s\n", name.c_str(),
                 answer.notASchedule.c_str());
    return 2;
  }
  platform::OutputBlocks lines(out);
  PutSkedLines(c, answer, cs, lines, places);
  lines.write(out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fprintf(err, "orlx: cannot write the answer of the query\n");
    return 2;
  }
  return answer.rows.empty() ? 1 : 0;
}

int RunSked(const CommandLine& c, platform::Machine& m, const platform::Charset& cs,
            const std::string& skedFromEnvironment, const std::string& logPath, std::FILE* out,
            std::FILE* err) {
  SkedInputs in;
  if (int code = ReadSkedInputs(c, m.disk, skedFromEnvironment, logPath, &in, err); code >= 0)
    return code;
  const bool withPlace = !c.sked.qth.empty();
  if (!withPlace && (c.sked.withinKm >= 0 || c.sked.pathLight)) {
    std::fprintf(err, "orlx: %s needs the listener's place: --qth PLACE or ORLX_QTH\n",
                 c.sked.withinKm >= 0 ? "--within" : "--path");
    return 2;
  }
  const ops::SkedFilter filter = FilterOf(c, m, cs);
  PlaceAsked asked;
  if (withPlace && !ReadPlaceAsked(c, m, filter, &asked, err)) return 2;
  ops::SkedAnswer answer = ops::QuerySchedule(in.schedule.text, filter, in.log);
  std::vector<ops::SkedPlace> places;
  if (answer.notASchedule.empty()) {
    if (withPlace) KeepPlacedRows(c, asked, &answer.rows, &places);
    if (withPlace && c.query.tunedHz)
      std::fprintf(err, "Receiver on %s kHz: %zu line%s%s\n",
                   screen::KhzText(*c.query.tunedHz, true).c_str(), answer.rows.size(),
                   answer.rows.size() == 1 ? "" : "s",
                   answer.rows.size() > 1 ? ", nearest first" : "");
    ReportSkedMalformed(c, answer, in.name, cs, err);
  }
  return PrintSkedAnswer(c, answer, in.name, cs, out, err, withPlace ? &places : nullptr);
}

}  // namespace app
