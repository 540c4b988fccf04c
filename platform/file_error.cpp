/*
 * Two switches carry a failure from the system to the screen: an errno value is first narrowed to
 * a DosError, and that kind later picks its fixed words. Neither keeps any state.
 */
#include "platform/file_error.h"

#include <cerrno>

namespace platform {

DosError DosErrorOfErrno(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return DosError::kPermissionDenied;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyFiles;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return DosError::kDiskNotReady;
    case EIO:
      return DosError::kDeviceIo;
    case EBADMSG:
    case EUCLEAN:
      return DosError::kDiskMedia;
    case ENAMETOOLONG:
      return DosError::kBadFileName;
    // ENOENT alone does not tell a missing file from a missing folder, so both become
    // kPathNotFound; kFileNotFound never comes from here, and a caller that wants it must choose
    // it itself.
    case ENOENT:
    case ENOTDIR:
      return DosError::kPathNotFound;
    default:
      return DosError::kPathFileAccess;
  }
}

const char* DosErrorText(DosError e) {
  switch (e) {
    case DosError::kNone:
      return "";
    case DosError::kDeviceIo:
      return "Device I/O error";
    case DosError::kFileNotFound:
      return "File not found";
    case DosError::kBadFileName:
      return "Bad file name";
    case DosError::kTooManyFiles:
      return "Too many files";
    case DosError::kDiskFull:
      return "Disk full";
    case DosError::kPermissionDenied:
      return "Permission denied";
    case DosError::kDiskNotReady:
      return "Disk not ready";
    case DosError::kDiskMedia:
      return "Disk-media error";
    case DosError::kPathFileAccess:
      return "Path/File access error";
    case DosError::kPathNotFound:
      return "Path not found";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "Path/File access error";
}

}  // namespace platform
