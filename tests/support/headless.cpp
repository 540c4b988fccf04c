/*
 * Builds the fixtures that the screen tests run on: scratch directories, log files made of raw
 * record bytes, and a started program. Sample and custom records are turned into bytes by
 * RecordBytes, joined into a log and written to disk, and RecordAt turns such bytes back into a
 * record. Started sets the log's paths first, then writes the file, and only then creates the
 * store and loads it. PresentedMessages hooks the host's pump to note the message panel and disk
 * counts as the program runs.
 */
#include "support/headless.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "app/screen_images.h"
#include "log/log_io.h"
#include "log/record_store.h"
#include "screen/main_screen.h"
#include "ui/screen_image.h"

namespace testing_support {

TempDir::TempDir() {
  // mkdtemp overwrites the X's in place, so the template must be a writable string and path is
  // taken from it afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "orlx-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path = tmpl;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

logbook::LogRecord SampleEntry(int i) {
  logbook::LogRecord r = logbook::BlankRecord();
  // Days run 1 to 10 and times stay four digits: entry 10 gets day 1, entry 1000 gets time 1000
  // again.
  r.day = int16_t(i % 10 + 1);
  logbook::SetField(r.time, std::to_string(1000 + i % 1000));
  logbook::SetField(r.station, "Station " + std::to_string(i));
  logbook::SetField(r.frequencies, std::to_string(5000 + i) + " kHz");
  return r;
}

std::string RecordBytes(const logbook::LogRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

std::string SampleLog(int count) {
  std::string s;
  for (int i = 1; i <= count; ++i) s += RecordBytes(SampleEntry(i));
  return s;
}

logbook::LogRecord MakeEntry(int16_t day, std::string_view time, std::string_view station,
                             std::string_view frequencies) {
  logbook::LogRecord r = logbook::BlankRecord();
  r.day = day;
  logbook::SetField(r.time, time);
  logbook::SetField(r.station, station);
  logbook::SetField(r.frequencies, frequencies);
  return r;
}

std::string LogOf(const std::vector<logbook::LogRecord>& records) {
  std::string bytes;
  for (const logbook::LogRecord& r : records) bytes += RecordBytes(r);
  return bytes;
}

logbook::LogRecord RecordAt(const std::string& file, int n) {
  logbook::LogRecord r = logbook::BlankRecord();
  // No bounds check: file must hold at least n whole records, and n starts at 1. Record 3 begins
  // at 2 * sizeof r.
  std::memcpy(&r, file.data() + size_t(n - 1) * sizeof r, sizeof r);
  return r;
}

Started::Started(int count, int emsPages) : h(emsPages) {
  logbook::LogBook& log = h.program.log;
  log.logPath = dir.file("ORLX.LOG");
  log.exportPath = dir.file("ORLX.TXT");
  log.receptionPath = dir.file("ORLX.RCV");
  ::setenv("XDG_STATE_HOME", stateHome.path.c_str(), 1);
  // A count of 0 writes no file, so LoadLog then runs without an ORLX.LOG in the new directory.
  if (count > 0) WriteFile(log.logPath, SampleLog(count));
  logbook::FillDayNames(log.dayNames);
  h.initToolkit();
  ui::ShowScreenImage(h.tk(), app::MainScreenImageBytes(), 0, 0);
  logbook::CreateStore(log);
  logbook::LoadLog(log);
  screen::DrawStatusLine(h.program);
}

void Started::load(const std::string& bytes) {
  WriteFile(lb().logPath, bytes);
  logbook::LoadLog(lb());
  lb().currentRecord = logbook::BlankRecord();
}

std::string Started::logBytes() const {
  return ReadFile(h.program.log.logPath);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string StreamContents(std::FILE* f) {
  std::string s;
  std::rewind(f);
  // ch is an int so that a byte of 0xFF is not mistaken for EOF.
  for (int ch; (ch = std::fgetc(f)) != EOF;) s += char(ch);
  std::fclose(f);
  return s;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

PresentedMessages::PresentedMessages(Headless& h) : h_(h) {
  h.disk.disarmFaults();
  h.host.onPump = [this, &h](const platform::Machine&) {
    shown.push_back({h.text(18, 17, 67), h.disk.calls(platform::DiskOp::kRead),
                     h.disk.calls(platform::DiskOp::kWrite),
                     h.disk.calls(platform::DiskOp::kFlush)});
  };
}

// The result points into shown, so a later pump that adds an entry can invalidate it. The match is
// exact over the panel's 51 columns (17 to 67).
const PresentedMessages::Shown* PresentedMessages::first(int n) const {
  for (const Shown& s : shown)
    if (s.message == screen::MessageText(n)) return &s;
  return nullptr;
}

}  // namespace testing_support
