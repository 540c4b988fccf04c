/*
 * Writes the main screen's changing texts: messages, log counts, the time zone and the current
 * record. Each goes through Print, which puts place and colour into the program's shared parameter
 * block before calling the toolkit. Messages and fields are padded or blanked so that they cover
 * what stood there before. Output stays in the screen memory until it is presented, which
 * ShowMessageNow does itself.
 */
#include "screen/main_screen.h"

#include <array>
#include <string_view>

#include "ui/screen_output.h"

namespace screen {

namespace {

constexpr int16_t kFieldColour = colour::kYellowOnBlack;
constexpr int16_t kMessageColour = colour::kWhiteOnBlack;
// With 51 characters from column 17, a message ends at column 67.
constexpr int16_t kMessageRow = 18, kMessageCol = 17;
constexpr int kScreenInsideLastCol = 79;

// A text with the number of blanks to put on each side; MessageText joins the three.
struct Message {
  int leading;
  std::string_view words;
  int trailing;
};

// Each message is centred in 51 characters by its leading and trailing blanks.
constexpr std::array<Message, kMessageCount> kMessages{{
    {13, "Loading Log into EMS.....", 13},
    {4, "Select Main Menu Option using FUNCTION keys", 4},
    {11, "F1 = Validate   ESC = Abort", 13},
    {17, "Sorting Data...", 19},
    {5, "Writing Log Data to ASCII file (ORLX.TXT)", 5},
    {16, "One Moment Please...", 15},
    {12, "Select Criteria to Search", 14},
    {16, "Select Day to search", 15},
    {12, "Enter TIME (hhmm) to search", 12},
    {9, "Enter STATION - PROGRAM to search", 9},
    {13, "Writing Sorted Data to Disk", 11},
    {6, "Deleting Tagged Records - Writing New File", 3},
    {15, "Select Sort Criteria", 16},
    {2, "Select Criteria to Search for DELETION tagging", 3},
}};

// Evaluated while compiling, so a reworded message with wrong blanks stops the build. Message 4
// passes as 17 + 15 + 19 = 51.
constexpr bool AllMessagesFit() {
  for (const Message& m : kMessages)
    if (m.leading + int(m.words.size()) + m.trailing != kMessageLength) return false;
  return true;
}
static_assert(AllMessagesFit(), "every message covers the panel's 51 characters");

// The status line: value places on the screen.
constexpr int16_t kStatusRow = 4, kCountCol = 34, kCountWidth = 6, kMaxCol = 56, kMaxWidth = 8;
constexpr int16_t kZoneRow = 6, kZoneCol = 30;

// Overwrites top, left and textColor in p.ui and does not put them back, so code that uses the
// block afterwards must set its own.
void Print(Program& p, int16_t row, int16_t col, int16_t colour, std::string_view text) {
  p.ui.top = row;
  p.ui.left = col;
  p.ui.textColor = colour;
  ui::PrintAt(p.tk, text, p.ui);
}

// Blanks a value field, then writes the number from its first column.
void PrintNumber(Program& p, int16_t col, int width, int32_t value) {
  // Without the blanks, 999 written over 1200 would read 9990. The width only governs the
  // blanking: a longer number is not cut.
  Print(p, kStatusRow, col, kFieldColour, std::string(size_t(width), ' '));
  Print(p, kStatusRow, col, kFieldColour, std::to_string(value));
}

}  // namespace

std::string MessageText(int n) {
  // Messages are numbered from 1 and the array from 0, so message 14 is kMessages[13].
  if (n < 1 || n > kMessageCount) return {};
  const Message& m = kMessages[size_t(n - 1)];
  return std::string(size_t(m.leading), ' ') + std::string(m.words) +
         std::string(size_t(m.trailing), ' ');
}

void ShowMessage(Program& p, int16_t n) {
  if (n < 1 || n > kMessageCount) return;
  Print(p, kMessageRow, kMessageCol, kMessageColour, MessageText(n));
}

void ShowMessageNow(Program& p, int16_t n) {
  ShowMessage(p, n);
  p.machine.present();
}

void DrawStatusLine(Program& p) {
  PrintNumber(p, kCountCol, kCountWidth, p.log.recordCount);
  PrintNumber(p, kMaxCol, kMaxWidth, p.log.maxRecords);
  // The zone as typed, but never past the row into the frame.
  std::string_view zone = p.clock.timeZoneName;
  // Columns 30 to 79 leave room for 50 characters; a shorter or empty name is taken whole.
  Print(p, kZoneRow, kZoneCol, kFieldColour, zone.substr(0, kScreenInsideLastCol - kZoneCol + 1));
}

void ClearFormFields(Program& p) {
  for (const PanelPlace& f : kPanelPlaces)
    Print(p, f.row, f.col, kFieldColour, std::string(size_t(f.width), ' '));
}

void ShowFormFields(Program& p) {
  const logbook::LogRecord& r = p.log.currentRecord;
  // No day, and a day code without a name (a damaged log), show as blanks.
  const std::string& day = logbook::DayName(p.log.dayNames, r.day);
  // The blanks matter when records change: printing an empty name would leave the previous
  // record's day standing. A name is cut at 9 characters, the length of "Wednesday".
  Print(p, kDayPlace.row, kDayPlace.col, kFieldColour,
        day.empty() ? std::string(size_t(kDayPlace.width), ' ')
                    : day.substr(0, size_t(kDayPlace.width)));
  Print(p, kTimePlace.row, kTimePlace.col, kFieldColour, logbook::FieldText(r.time));
  Print(p, kStationPlace.row, kStationPlace.col, kFieldColour, logbook::FieldText(r.station));
  Print(p, kFrequencyPlace.row, kFrequencyPlace.col, kFieldColour,
        logbook::FieldText(r.frequencies));
}

}  // namespace screen
