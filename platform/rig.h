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
  std::string error;   // why not, in Hamlib's words; or, with tuned, a soft note on the mode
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

// What a failed open of the rig tells a listener, from Hamlib's code (as
// rig_open returns it, either sign), the errno left by the attempt (0:
// none) and the port it was given: a timeout is "rig not answering"; a
// network port (host:port, not a path) "cannot connect to PORT", with
// "no such host" or the system's reason; a device path that is not there
// "no such device PATH", one that is "cannot open PATH" with the reason;
// anything else, or an empty port, Hamlib's own words behind "rig not
// answering: ". Pure but for the system's wording of errno.
std::string RigOpenError(int code, int savedErrno, std::string_view port, bool deviceExists);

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

// A rig for the tests: each request is answered at once (or never) by the
// script, and every frequency asked for is kept.
class ScriptedRig : public RigPort {
 public:
  enum class Answer { kTuned, kFail, kSilent };
  // From now on requests are answered so; kFail with `error` as the reason.
  void answer(Answer a, std::string error = {}) {
    answer_ = a;
    error_ = std::move(error);
  }
  const std::vector<int64_t>& asked() const { return asked_; }
  // What readFrequency reads while the answer is kTuned.
  void setFrequency(int64_t hz) { onHz_ = hz; }
  void setMode(std::string mode, std::optional<int> strength) {
    mode_ = std::move(mode);
    strength_ = strength;
  }

  uint64_t tune(int64_t hz) override;
  std::optional<RigResult> takeResult() override;
  // kTuned: the frequency set; kFail: `error`; kSilent:
  // "rig not answering", at once.
  RigReading readFrequency() override;

 private:
  Answer answer_ = Answer::kTuned;
  int64_t onHz_ = 0;
  std::string mode_;
  std::optional<int> strength_;
  std::string error_;
  uint64_t lastId_ = 0;
  std::vector<int64_t> asked_;
  std::deque<RigResult> results_;
};

}  // namespace platform
