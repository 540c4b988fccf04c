// Start-up, the main menu on the function keys, and the exit.
#pragma once

#include <string>

#include "screen/program_state.h"

namespace app {

using screen::Program;

// Runs the program from start-up to F8. Ends by returning normally after
// the exit steps; fatal conditions end it with platform::ProgramExit. The
// command tail (the zone word) is in the code page.
void RunProgram(Program& p, const std::string& commandTail);

// Start-up steps up to the main loop. A file that is plainly not a log
// ends it before the load, with nothing written (logbook::RefuseNotALog).
void StartUp(Program& p, const std::string& commandTail);
// The main menu until F8.
void MainLoop(Program& p);
// One turn of it: a blank entry panel, the wait for a function key and the
// operation it names. False for F8.
bool MainMenuTurn(Program& p);
// Waits at the main menu for an extended key; returns its scan code.
uint8_t WaitForMenuKey(Program& p);
// F1: new entries, one form after another until ESC.
void EnterNewEntries(Program& p);
// F3: the list of entries, then the chosen one edited and written back.
void ListAndEdit(Program& p);
// F8: release the store, close, put the plain colours back.
void ShutDown(Program& p);

// The time-zone name from the command tail in the code page: leading
// blanks dropped, a-z made A-Z and every other byte as it is (ü stays ü),
// "EST" when empty.
std::string ZoneNameFromTail(const std::string& tail);

}  // namespace app
