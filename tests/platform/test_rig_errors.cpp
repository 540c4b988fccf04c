#include <gtest/gtest.h>
#include <hamlib/rig.h>

#include <cerrno>

#include "platform/rig.h"

namespace platform {
namespace {

// A failed open in the listener's words: what failed, on which port, and
// why when the system or Hamlib says; Hamlib's own words only where
// neither the port nor the errno tells more.
TEST(RigOpenError, SaysWhatFailedInTheListenersWords) {
  struct Case {
    int code, err;
    const char* port;
    bool exists;
    const char* text;
  } cases[] = {
      {-RIG_ETIMEOUT, 0, "127.0.0.1:4532", true, "rig not answering"},
      {-RIG_ETIMEOUT, 0, "/dev/ttyUSB0", true, "rig not answering"},
      {-RIG_EIO, ECONNREFUSED, "localhost:4599", false,
       "cannot connect to localhost:4599: connection refused"},
      {-RIG_ECONF, 0, "locahlost:4532", false, "cannot connect to locahlost:4532: no such host"},
      {RIG_ECONF, EINVAL, "rig.example:4532", false,
       "cannot connect to rig.example:4532: no such host"},
      {-RIG_EIO, 0, "localhost:4532", false, "cannot connect to localhost:4532"},
      {-RIG_EIO, ENOENT, "/dev/ttyUSB0", false, "no such device /dev/ttyUSB0"},
      {-RIG_EIO, 0, "/dev/ttyUSB9", false, "no such device /dev/ttyUSB9"},
      {-RIG_EIO, EACCES, "/dev/ttyS0", true, "cannot open /dev/ttyS0: permission denied"},
      {-RIG_EIO, 0, "/dev/ttyS0", true, "cannot open /dev/ttyS0"},
      {-RIG_EPROTO, 0, "", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RigOpenError(c.code, c.err, c.port, c.exists), c.text) << c.port << " " << c.code;
}

}  // namespace
}  // namespace platform
