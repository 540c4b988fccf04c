// The receiver under remote control: tuning requests are handed to a port
// and answered later, so that a rig that is slow, missing or switched off
// never holds the program. The Hamlib port does the rig's I/O on a thread
// of its own; the scripted port of the tests answers as it is told.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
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
};

// Whether Hamlib knows the mode's name ("AM", "USB", "SAM"...). Pure.
bool RigModeKnown(const std::string& name);

// The rig through Hamlib. The first request opens the rig; a failure closes
// it again, so the next request opens it anew (a rig switched on later, a
// rigctld started again). Hamlib's waits are kept short and its messages
// off the screen. `wake` is called on the worker thread after each result,
// to end the program's wait for input.
class HamlibRig : public RigPort {
 public:
  HamlibRig(RigSettings settings, std::function<void()> wake);
  ~HamlibRig() override;  // ends the worker after its request in flight, closes the rig
  HamlibRig(const HamlibRig&) = delete;
  HamlibRig& operator=(const HamlibRig&) = delete;

  uint64_t tune(int64_t hz) override;
  std::optional<RigResult> takeResult() override;

 private:
  void work();
  RigResult tuneNow(uint64_t id, int64_t hz);
  bool open(std::string* error);
  void close();

  RigSettings settings_;
  std::function<void()> wake_;
  void* rig_ = nullptr;  // Hamlib's RIG, open; null while closed (touched by the worker only)

  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  uint64_t lastId_ = 0;
  std::optional<std::pair<uint64_t, int64_t>> pending_;  // id, hz
  std::deque<RigResult> results_;
  std::thread worker_;  // started last, after everything it uses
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

  uint64_t tune(int64_t hz) override;
  std::optional<RigResult> takeResult() override;

 private:
  Answer answer_ = Answer::kTuned;
  std::string error_;
  uint64_t lastId_ = 0;
  std::vector<int64_t> asked_;
  std::deque<RigResult> results_;
};

}  // namespace platform
