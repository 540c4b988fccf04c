// The process's standard descriptors and file size limit, set up before a
// run does anything else.
#pragma once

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

}  // namespace platform
