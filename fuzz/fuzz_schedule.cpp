// The schedule readers on arbitrary bytes, as a file named to --import and
// --sked: the encoding decided once, the text always valid UTF-8 with its
// ASCII bytes where they were; the import's plan within its room; the
// query's rows against the log that plan makes, marked as the import
// would, and its lines and CSV written in UTF-8 and in an 8-bit set; every
// malformed line's reason shown without a control byte; the next start a
// wait takes within 7 days, and the lines the query finds starting then.
//
// Input: a control byte (bit 0: the lines in ISO-8859-1 rather than
// UTF-8; bit 1: CSV; bits 2-7: the room of the plan), then the file.
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/sked_command.h"
#include "fuzz/fuzz_support.h"
#include "ops/schedule_import.h"
#include "ops/schedule_query.h"
#include "platform/charset.h"
#include "platform/headless_host.h"
#include "platform/machine.h"
#include "platform/text_parts.h"

namespace {

bool IsValidUtf8(std::string_view s) {
  for (size_t at = 0; at < s.size();) {
    const platform::Utf8Char c = platform::DecodeUtf8Char(s.substr(at));
    if (c.kind != platform::Utf8Char::kChar) return false;
    at += c.length;
  }
  return true;
}

size_t AsciiBytes(std::string_view s, char c) {
  size_t n = 0;
  for (const char b : s) n += b == c;
  return n;
}

void CheckShown(const std::string& why) {
  const std::string shown = platform::VisibleText(why);
  FUZZ_CHECK(IsValidUtf8(shown));
  for (const char c : shown) FUZZ_CHECK(uint8_t(c) >= 0x20 && uint8_t(c) != 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchDir dir;
  static const platform::Charset utf8;
  static const platform::Charset latin1 = platform::Charset::EightBit("ISO-8859-1");
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  platform::TextEncoding encoding;
  const std::string text = platform::TextAsUtf8(bytes, &encoding);
  FUZZ_CHECK(IsValidUtf8(text));
  for (const char c : {'\n', '\r', ';', '\0'})
    FUZZ_CHECK(AsciiBytes(text, c) == AsciiBytes(bytes, c));
  // Only Latin-1 is converted; UTF-8 loses no more than a byte order mark.
  if (encoding != platform::TextEncoding::kLatin1)
    FUZZ_CHECK(text == bytes || "\xEF\xBB\xBF" + text == bytes);
  if (encoding == platform::TextEncoding::kAscii)
    for (const char c : bytes) FUZZ_CHECK(uint8_t(c) < 0x80);

  const int32_t room = control >> 2;
  const ops::ImportPlan plan = ops::PlanImport(text, {}, {}, room);
  FUZZ_CHECK(plan.counts.added == int(plan.entries.size()));
  FUZZ_CHECK(plan.counts.added <= room);
  for (const ops::MalformedLine& m : plan.malformed) CheckShown(m.why);

  std::string log;
  for (const logbook::LogRecord& r : plan.entries)
    log.append(reinterpret_cast<const char*>(&r), sizeof r);
  const ops::SkedAnswer answer = ops::QuerySchedule(text, {}, log);
  for (const ops::MalformedLine& m : answer.malformed) CheckShown(m.why);

  // --wait: a start found is within the 7 days and has its lines.
  ops::SkedFilter starting;
  starting.when = ops::SkedFilter::kStarting;
  starting.window = 1;
  starting.at = {std::chrono::sys_days(std::chrono::year(2027) / 1 / 6), int(control) * 5};
  if (const std::optional<ops::SkedInstant> start =
          ops::NextSkedStart(text, starting, 7, control & 1 ? 6 : -1)) {
    const auto minuteOf = [](const ops::SkedInstant& i) {
      return i.date.time_since_epoch().count() * 1440 + i.minute;
    };
    FUZZ_CHECK(minuteOf(*start) >= minuteOf(starting.at));
    FUZZ_CHECK(minuteOf(*start) < minuteOf(starting.at) + 7 * 1440);
    starting.at = *start;
    FUZZ_CHECK(!ops::QuerySchedule(text, starting, log).rows.empty());
  }

  // The whole --sked, its file read as a named file is.
  const std::string file = dir.path + "/sked.csv";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::vector<std::string> words = {"--sked", file};
  if (control & 2) words.push_back("--csv");
  const app::CommandLine c = app::ParseCommandLine(words);
  platform::HeadlessHost host;
  platform::Disk disk;
  platform::Machine machine(host, disk, 0);
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* err = std::fopen("/dev/null", "w");
  FUZZ_CHECK(out && err);
  const int code =
      app::RunSked(c, machine, control & 1 ? latin1 : utf8, "", dir.path + "/ORLX.LOG", out, err);
  FUZZ_CHECK(code >= 0 && code <= 2);
  std::fclose(out);
  std::fclose(err);
  return 0;
}
