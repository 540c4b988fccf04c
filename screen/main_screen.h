// The texts the program writes into the main screen: the message panel, the
// status line and the four fields of the entry panel.
#pragma once

#include <cstdint>
#include <string>

#include "screen/program.h"

namespace screen {

constexpr int kMessageLength = 51;
constexpr int kMessageCount = 14;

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
// Shows CurrentRecord in the entry panel.
void ShowFormFields(Program& p);

}  // namespace screen
