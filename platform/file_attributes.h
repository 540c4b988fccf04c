// What a file carries beside its bytes and mode bits, for a rewrite that
// makes a new file in the old one's place.
#pragma once

#include <string>

namespace platform {

// Copies the extended attributes a user set on the file at fromPath onto
// the file open at toFd: its access ACL (system.posix_acl_access, whose
// mask is what the mode's group bits show) and every user.* one except
// the program's own marks (user.orlx.*). Others (security.*, trusted.*)
// are the system's and are left alone. True when everything that had to
// go over did, or there was nothing (a file system without extended
// attributes); false when one could not be read or set, as the new file
// would then grant or keep less than the old one.
bool CopyUserAttributes(const std::string& fromPath, int toFd);

}  // namespace platform
