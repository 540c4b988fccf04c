// The failures of the file services (random_file, replacement_file,
// whole_file, limited_read, journal, run_lock): one of the few kinds ORLX
// tells apart, each with the words it shows for it, and the kind an errno
// value stands for. errno stays inside platform/: the file services turn it
// into a DosError here, and the other units that read it act on it
// themselves (an interrupted call tried again, a conversion buffer too
// small) or put it in words of their own (the rig, the standard streams).
#pragma once

namespace platform {

// The numbers only keep each kind's value fixed (they show in test output);
// nothing reads or stores them.
enum class DosError {
  kNone = 0,
  kDeviceIo = 57,
  kFileNotFound = 53,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDiskFull = 61,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMedia = 72,
  kPathFileAccess = 75,
  kPathNotFound = 76,
};

// The words ORLX shows for a failure ("Disk full"); "" for kNone.
const char* DosErrorText(DosError e);

// The failure an errno value stands for: a full disk or quota, a refusal,
// too many open files, a missing device or medium, an I/O or media error,
// a name too long, a missing file or folder on the way; anything else,
// 0 among them, is kPathFileAccess.
DosError DosErrorOfErrno(int error);

}  // namespace platform
