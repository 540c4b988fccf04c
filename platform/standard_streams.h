// The process's standard descriptors and file size limit, set up before a
// run does anything else.
#pragma once

#include <string>

namespace platform {

// Readies the standard descriptors: standard input or standard error
// found closed gets /dev/null, so that no file the run opens takes its
// number (a message meant for standard error would land in the log).
// Returns false when standard output is closed: every action writes its
// answer there, and a query's answer would be lost without a word.
bool ReadyStandardStreams();

// Writes past the file size limit (`ulimit -f`) fail as on a full disk
// (EFBIG) instead of the signal ending the process on the spot.
void TreatFileSizeLimitAsFullDisk();

// Makes dir the current folder of the process, so that every relative path
// from here on counts from it (a relative dir counts from the folder
// current before). False, with the reason ("No such file or directory",
// "Not a directory", "Permission denied") in *why, when it cannot be
// entered; the current folder is then as it was.
bool EnterFolder(const std::string& dir, std::string* why);

}  // namespace platform
