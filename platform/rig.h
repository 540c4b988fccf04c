// The receiver under remote control: tuning requests are handed to a port
// and answered later, so that a rig that is slow, missing or switched off
// never holds the program. The Hamlib port does the rig's I/O on a thread
// of its own, with the library loaded at run time; the scripted port of
// the tests answers as it is told.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// How to reach the rig, in rigctl's words.
struct RigSettings {
  int model = 0;            // Hamlib's model number (1 the dummy, 2 a rigctld on the network)
  std::string port;         // a device ("/dev/ttyUSB0") or HOST:PORT; empty: the model's default
  int speed = 0;            // serial speed in baud; 0: the model's default
  std::string mode = "AM";  // Hamlib's name of the mode set with the frequency
};

// The outcome of one tuning request.
struct RigResult {
  uint64_t id = 0;     // the number tune() gave the request
  bool tuned = false;  // the rig took the frequency
  int64_t hz = 0;      // the frequency asked for
  std::string error;   // why not (RigErrorText); or, with tuned, a soft note on the mode
};

// What the rig was on, read once (readFrequency).
struct RigReading {
  // A constructor rather than an aggregate's braces, so that a reading
  // made without the mode and strength leaves them out quietly.
  RigReading(bool read = false, int64_t hz = 0, std::string error = {}, std::string mode = {},
             std::optional<int> strength = {})
      : read(read), hz(hz), error(std::move(error)), mode(std::move(mode)), strength(strength) {}
  bool read = false;  // the rig told its frequency
  int64_t hz = 0;     // that frequency, to the nearest Hz
  std::string error;  // why not, as a failed tuning says it
  // With read: the mode in Hamlib's name ("AM", "USB"), empty when the rig
  // did not tell it; the STRENGTH level, dB over S9, when it told one.
  std::string mode;
  std::optional<int> strength;
};

class RigPort {
 public:
  virtual ~RigPort() = default;
  // Asks for the rig to be tuned to hz in the port's mode and returns at
  // once with the request's number (1, 2, ...). A request that has not
  // started yet is replaced by the new one (its result never comes).
  virtual uint64_t tune(int64_t hz) = 0;
  // The result of a finished request, oldest first, if one has come in
  // since the last call; never waits.
  virtual std::optional<RigResult> takeResult() = 0;
  // Reads the frequency of the rig's current VFO and waits for the answer:
  // for a run from the shell, which has nothing else to do meanwhile. A
  // rig that does not answer gives "rig not answering" once the port's own
  // limit is over; a failure, the reason as tune() gives it.
  virtual RigReading readFrequency() = 0;
};

// Whether Hamlib knows the mode's name ("AM", "USB", "SAM"...); loads the
// library to ask it. True when the library cannot be loaded: the name goes
// unchecked, as the rig then tunes nothing and says why.
bool RigModeKnown(const std::string& name);

// What went wrong with a call to the rig, as Hamlib and the system told it.
struct RigFailure {
  int code = 0;                  // Hamlib's code, either sign
  int savedErrno = 0;            // the errno the call left (0: none); may be stale
  std::string_view port;         // the port Hamlib used: "localhost:4532", "/dev/ttyUSB0"
  bool network = false;          // the port is a network address (rigctld), not a device
  bool deviceExists = false;     // a device port: whether its path is there
  bool opening = false;          // the rig was being opened; else a request on the open link
  std::string_view hamlibWords;  // Hamlib's own words for the code, its first line
};

// What a failure tells a listener, in ORLX's words, one table for every
// call: a timeout is "rig not answering"; an answer that is no answer
// (bytes without a line end, words where a number belongs) "rig sent no
// answer ORLX can read"; on a network port, a failed connection "cannot
// connect to PORT" with "no such host" or the system's reason, and a link
// the other end closed or cut (an I/O error with no such reason) "rig
// closed the connection"; on a device, "no such device PATH" when the
// path is not there, else "cannot open PATH" (opening) or "lost the link
// to PATH" (later), with the system's reason when there is one; the rig's
// refusals in words of their own; anything else "rig error: " and
// Hamlib's words. Pure but for the system's wording of errno.
std::string RigErrorText(const RigFailure& f);

// The highest frequency a rig's number is taken for.
constexpr double kMaxRigHz = 100e9;
// A frequency in Hz as whole Hz, when a receiver can be on it: finite and,
// once rounded, from 1 Hz to kMaxRigHz; nothing otherwise (nan, inf, 0,
// below 0, 1e23). Pure.
std::optional<int64_t> UsableHz(double hz);
// Why a reading is not taken: "the rig reported no usable frequency: "
// and the number ("nan", "inf", "1e+23 Hz", "0 Hz"). Pure.
std::string UnusableFrequencyText(double hz);

// Whether a --rig-port setting's port number, if it names one, is a port:
// false for a network address whose port after the host's colon
// ("localhost:4532", "[::1]:4532") is not a whole number from 1 to 65535
// (empty, a name, 99999). A device path, a host alone and a bare IPv6
// address name no port and pass. Pure.
bool RigPortNumberValid(std::string_view setting);

// Hamlib, loaded only by a run that controls a rig: the program is not
// linked with it, so every other run maps none of it. Loaded once and
// kept until the process ends (a worker may still be inside it at exit);
// loading it again, in another object, costs the loader's look-up only.
class HamlibLibrary {
 public:
  HamlibLibrary();
  ~HamlibLibrary();
  HamlibLibrary(const HamlibLibrary&) = delete;
  HamlibLibrary& operator=(const HamlibLibrary&) = delete;

  // Loads the library of that name and takes its functions, with its
  // messages turned off. False when it cannot: error() then says so ("rig
  // control needs libhamlib4: " and the loader's words). A second call
  // after a success does nothing.
  bool load(const char* soname = kSoname);
  bool loaded() const { return api_ != nullptr; }
  const std::string& error() const { return error_; }
  // Whether Hamlib knows the mode's name ("AM", "USB", "SAM"...); false
  // while the library is not loaded.
  bool modeKnown(const std::string& name) const;

  static constexpr const char* kSoname = "libhamlib.so.4";
  struct Api;  // the functions taken from the library
  const Api* api() const { return api_.get(); }

 private:
  std::unique_ptr<Api> api_;
  std::string error_;
};

// The rig through Hamlib. The first request opens the rig; a failure closes
// it again, so the next request opens it anew (a rig switched on later, a
// rigctld started again). Hamlib's waits are kept short and its messages
// off the screen. `wake` is called on a thread of the rig's after each
// result, to end the program's wait for input, until stop().
//
// A request gives up after kRequestLimit in all ("rig not answering"),
// however the rig trickles its bytes: its result comes then, and a link
// to a rigctld is cut so that Hamlib's read ends. With a library that
// could not be loaded, every request fails with the library's error.
class HamlibRig : public RigPort {
 public:
  // Hamlib's wait for each read from the rig, and the total time a
  // request may take.
  static constexpr std::chrono::milliseconds kTimeout{800};
  static constexpr std::chrono::milliseconds kRequestLimit{3000};

  // The library must outlive the rig.
  HamlibRig(const HamlibLibrary& library, RigSettings settings, std::function<void()> wake);
  // stop(), then waits at most kTimeout for the request in flight to end
  // and closes the rig; a request that is still running then is left to
  // the process's end: its link is cut and its thread goes on alone.
  ~HamlibRig() override;
  HamlibRig(const HamlibRig&) = delete;
  HamlibRig& operator=(const HamlibRig&) = delete;

  uint64_t tune(int64_t hz) override;
  std::optional<RigResult> takeResult() override;
  // Done on the worker as a request of its own, within kRequestLimit; a
  // tuning request that has not started yet is dropped.
  RigReading readFrequency() override;
  // Asks the rig's threads to end and calls `wake` no more; returns at once.
  void stop();

 private:
  struct Shared;  // what the rig's threads share with it; theirs too once left alone
  std::shared_ptr<Shared> shared_;
  std::thread worker_, watchdog_;
};

// A rig for the tests: each request is answered at once (or never, or
// when the test says) by the script, and every frequency asked for is kept.
class ScriptedRig : public RigPort {
 public:
  // kHeld: the request waits until answerHeld().
  enum class Answer { kTuned, kFail, kSilent, kHeld };
  // From now on requests are answered so; kFail with `error` as the reason.
  void answer(Answer a, std::string error = {}) {
    answer_ = a;
    error_ = std::move(error);
  }
  // Answers the requests held so far as `a` says (kTuned or kFail).
  void answerHeld(Answer a, std::string error = {});
  const std::vector<int64_t>& asked() const { return asked_; }
  size_t held() const { return held_.size(); }
  // What readFrequency reads while the answer is kTuned.
  void setFrequency(int64_t hz) { onHz_ = hz; }
  void setMode(std::string mode, std::optional<int> strength) {
    mode_ = std::move(mode);
    strength_ = strength;
  }

  uint64_t tune(int64_t hz) override;
  std::optional<RigResult> takeResult() override;
  // kTuned: the frequency set; kFail: `error`; kSilent, kHeld:
  // "rig not answering", at once.
  RigReading readFrequency() override;

 private:
  RigResult answered(RigResult r, Answer a, const std::string& error) const;

  Answer answer_ = Answer::kTuned;
  int64_t onHz_ = 0;
  std::string mode_;
  std::optional<int> strength_;
  std::string error_;
  uint64_t lastId_ = 0;
  std::vector<int64_t> asked_;
  std::deque<RigResult> results_;
  std::vector<RigResult> held_;
};

}  // namespace platform
