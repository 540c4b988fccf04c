// The main screen: the colours of the program's screens, where the entry
// panel's fields sit, and the texts the program writes there: the message
// panel, the status line and the four fields of the entry panel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "screen/program_state.h"

namespace screen {

// The colours of the program's screens, as attribute bytes: the text's
// colour plus 16 times the background's.
namespace colour {
constexpr uint8_t kLightGreyOnBlack = 7;
constexpr uint8_t kYellowOnBlack = 14;
constexpr uint8_t kWhiteOnBlack = 15;
constexpr uint8_t kRedOnBlue = 4 + 16 * 1;
constexpr uint8_t kYellowOnBlue = 14 + 16 * 1;
constexpr uint8_t kWhiteOnBlue = 15 + 16 * 1;
constexpr uint8_t kLightCyanOnRed = 11 + 16 * 4;
}  // namespace colour

// Where a field of the entry panel sits: row and column (1-based), width.
struct PanelPlace {
  int16_t row, col, width;
};
// The entry panel's fields, in the form's order: day, time, station,
// frequencies. Drawn here, edited by the entry form, typed into by the
// search.
constexpr PanelPlace kDayPlace{9, 27, 9}, kTimePlace{11, 27, 4}, kStationPlace{13, 38, 30},
    kFrequencyPlace{15, 33, 30};
constexpr std::array<PanelPlace, 4> kPanelPlaces{kDayPlace, kTimePlace, kStationPlace,
                                                 kFrequencyPlace};

constexpr int kMessageLength = 51;
constexpr int kMessageCount = 14;

// The messages of the message panel by number, as MessageText and
// ShowMessage take them.
enum MessageNumber : int16_t {
  kLoadingMessage = 1,
  kMainMenuMessage = 2,
  kFormMessage = 3,
  kSortingMessage = 4,
  kExportMessage = 5,
  kWaitMessage = 6,
  kEditSearchMessage = 7,
  kDayMessage = 8,
  kTimeMessage = 9,
  kStationMessage = 10,
  kWritingSortedMessage = 11,
  kDeletingMessage = 12,
  kSortCriteriaMessage = 13,
  kDeleteSearchMessage = 14,
};
static_assert(kDeleteSearchMessage == kMessageCount);

// Message n (1..14), blank-padded to 51 characters; empty for any other n.
std::string MessageText(int n);

// Writes message n in the message panel; any other n writes nothing.
void ShowMessage(Program& p, int16_t n);
// Writes message n as ShowMessage does and sends the screen to the terminal
// at once. For a message shown before work that does not wait for input
// (loading, sorting, rewriting the log): the screen otherwise goes out only
// at the next wait, after the work. Input that has arrived is queued.
void ShowMessageNow(Program& p, int16_t n);
// Record count, maximum and time zone.
void DrawStatusLine(Program& p);
// Blanks the four fields of the entry panel.
void ClearFormFields(Program& p);
// Shows currentRecord in the entry panel.
void ShowFormFields(Program& p);

}  // namespace screen
