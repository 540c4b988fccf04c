#include <gtest/gtest.h>
#include <hamlib/rig.h>

#include <cerrno>
#include <cmath>
#include <limits>

#include "platform/rig.h"

namespace platform {
namespace {

// A failure in the listener's words: what failed, on which port, and why
// when the system says; the codes and errnos are those Hamlib leaves for
// each case (a stopped rigctld: an I/O error with no errno on the open
// link; a peer that floods bytes: a protocol error, with whatever errno
// was left from elsewhere; one that accepts and closes: an I/O error and
// a broken pipe while opening). Hamlib's own words only where nothing
// else tells.
TEST(RigErrorText, SaysWhatFailedInTheListenersWords) {
  const char* net = "127.0.0.1:4532";
  struct Case {
    int code, err;
    const char* port;
    bool network, exists, opening;
    const char* text;
  } cases[] = {
      {-RIG_ETIMEOUT, 0, net, true, false, true, "rig not answering"},
      {-RIG_ETIMEOUT, 0, "/dev/ttyUSB0", false, true, false, "rig not answering"},
      // Connections that were never made.
      {-RIG_EIO, ECONNREFUSED, "localhost:4599", true, false, true,
       "cannot connect to localhost:4599: connection refused"},
      {-RIG_EIO, EHOSTUNREACH, net, true, false, true,
       "cannot connect to 127.0.0.1:4532: no route to host"},
      {-RIG_ECONF, 0, "locahlost:4532", true, false, true,
       "cannot connect to locahlost:4532: no such host"},
      {RIG_ECONF, EINVAL, "rig.example:4532", true, false, true,
       "cannot connect to rig.example:4532: no such host"},
      // The other end closed the link, while opening or later; an errno
      // left over from elsewhere is no reason.
      {-RIG_EIO, EPIPE, net, true, false, true, "rig closed the connection"},
      {-RIG_EIO, ECONNRESET, net, true, false, true, "rig closed the connection"},
      {-RIG_EIO, 0, net, true, false, false, "rig closed the connection"},
      {-RIG_EIO, EPIPE, net, true, false, false, "rig closed the connection"},
      {-RIG_EIO, ENOENT, net, true, false, true, "rig closed the connection"},
      {-RIG_EIO, ETIMEDOUT, net, true, false, false,
       "lost the connection to 127.0.0.1:4532: connection timed out"},
      // Answers that are no answers, whatever errno says.
      {-RIG_EPROTO, ENOENT, net, true, false, true, "rig sent no answer ORLX can read"},
      {-RIG_EPROTO, 0, "/dev/ttyUSB0", false, true, false, "rig sent no answer ORLX can read"},
      // Devices.
      {-RIG_EIO, ENOENT, "/dev/ttyUSB0", false, false, true, "no such device /dev/ttyUSB0"},
      {-RIG_EIO, 0, "/dev/ttyUSB9", false, false, false, "no such device /dev/ttyUSB9"},
      {-RIG_EIO, EACCES, "/dev/ttyS0", false, true, true,
       "cannot open /dev/ttyS0: permission denied"},
      {-RIG_EIO, 0, "/dev/ttyS0", false, true, true, "cannot open /dev/ttyS0"},
      {-RIG_EIO, EIO, "/dev/ttyS0", false, true, false,
       "lost the link to /dev/ttyS0: input/output error"},
      // The rig's refusals, and the rest.
      {-RIG_ERJCTED, 0, net, true, false, false, "rig refused the request"},
      {-RIG_ENAVAIL, 0, net, true, false, false, "rig model cannot do that"},
      {-RIG_EPOWER, 0, "/dev/ttyS0", false, true, false, "rig switched off"},
      {-RIG_EINTERNAL, 0, net, true, false, false, "rig error: Internal Hamlib error"},
  };
  for (const Case& c : cases) {
    const char* words = c.code == -RIG_EINTERNAL ? "Internal Hamlib error" : "Hamlib's words";
    EXPECT_EQ(RigErrorText({c.code, c.err, c.port, c.network, c.exists, c.opening, words}), c.text)
        << c.port << " code " << c.code << " errno " << c.err;
  }
}

// A number a receiver can be on is taken to the nearest Hz; any other is
// no reading, said as it came.
TEST(UsableHz, FiniteFromOneHzToOneHundredGhz) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double hz;
    int64_t usable;  // 0: not usable
    const char* why;
  } cases[] = {
      {9580000, 9580000, ""},
      {9580000.4, 9580000, ""},
      {0.5, 1, ""},
      {100e9, 100'000'000'000, ""},
      {std::nan(""), 0, "the rig reported no usable frequency: nan"},
      {inf, 0, "the rig reported no usable frequency: inf"},
      {-inf, 0, "the rig reported no usable frequency: -inf"},
      {1e308, 0, "the rig reported no usable frequency: 1e+308 Hz"},
      {1e23, 0, "the rig reported no usable frequency: 1e+23 Hz"},
      {100e9 + 1, 0, "the rig reported no usable frequency: 100000000001 Hz"},
      {0, 0, "the rig reported no usable frequency: 0 Hz"},
      {0.4, 0, "the rig reported no usable frequency: 0.4 Hz"},
      {-5, 0, "the rig reported no usable frequency: -5 Hz"},
  };
  for (const Case& c : cases) {
    const std::optional<int64_t> hz = UsableHz(c.hz);
    EXPECT_EQ(hz.value_or(0), c.usable) << c.hz;
    if (!hz) {
      EXPECT_EQ(UnusableFrequencyText(c.hz), c.why) << c.hz;
    }
  }
}

}  // namespace
}  // namespace platform
