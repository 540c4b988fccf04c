#include "platform/rig.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/text_parts.h"

namespace platform {

// The functions of Hamlib the rig uses, with the types of its headers.
struct HamlibLibrary::Api {
  decltype(&::rig_set_debug) setDebug;
  decltype(&::rigerror2) errorText;
  decltype(&::rig_token_lookup) tokenLookup;
  decltype(&::rig_set_conf) setConf;
  decltype(&::rig_parse_mode) parseMode;
  decltype(&::rig_init) init;
  decltype(&::rig_open) open;
  decltype(&::rig_set_freq) setFreq;
  decltype(&::rig_set_mode) setMode;
  decltype(&::rig_get_freq) getFreq;
  decltype(&::rig_get_mode) getMode;
  decltype(&::rig_strrmode) modeName;
  decltype(&::rig_get_level) getLevel;  // null when the library lacks it
  decltype(&::rig_close) close;
  decltype(&::rig_cleanup) cleanup;
};

namespace {

// Hamlib's waits for a rig that does not answer: one short try per read.
constexpr const char* kRetries = "0";

// Takes a function from the library into *to; false, with the loader's
// words in *error, when it is not there.
template <typename F>
bool Take(void* handle, const char* name, F* to, std::string* error) {
  dlerror();
  void* f = dlsym(handle, name);
  if (!f) {
    const char* why = dlerror();
    *error = why ? why : std::string(name) + " is missing";
    return false;
  }
  *to = reinterpret_cast<F>(f);
  return true;
}

}  // namespace

HamlibLibrary::HamlibLibrary() = default;

// The library stays mapped: a rig's thread left alone at the end may still
// be inside it.
HamlibLibrary::~HamlibLibrary() = default;

bool HamlibLibrary::load(const char* soname) {
  if (api_) return true;
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  std::string why;
  auto api = std::make_unique<Api>();
  const bool took = handle && Take(handle, "rig_set_debug", &api->setDebug, &why) &&
                    Take(handle, "rigerror2", &api->errorText, &why) &&
                    Take(handle, "rig_token_lookup", &api->tokenLookup, &why) &&
                    Take(handle, "rig_set_conf", &api->setConf, &why) &&
                    Take(handle, "rig_parse_mode", &api->parseMode, &why) &&
                    Take(handle, "rig_init", &api->init, &why) &&
                    Take(handle, "rig_open", &api->open, &why) &&
                    Take(handle, "rig_set_freq", &api->setFreq, &why) &&
                    Take(handle, "rig_set_mode", &api->setMode, &why) &&
                    Take(handle, "rig_get_freq", &api->getFreq, &why) &&
                    Take(handle, "rig_get_mode", &api->getMode, &why) &&
                    Take(handle, "rig_strrmode", &api->modeName, &why) &&
                    Take(handle, "rig_close", &api->close, &why) &&
                    Take(handle, "rig_cleanup", &api->cleanup, &why);
  if (!handle) {
    const char* e = dlerror();
    why = e ? e : "cannot be loaded";
  }
  if (!took) {
    error_ = "rig control needs libhamlib4: " + why;
    return false;
  }
  // Hamlib keeps its debug level program-wide: off before the first rig
  // is made, so that it never writes over the screen.
  api->setDebug(RIG_DEBUG_NONE);
  // The signal's strength is read where the library has it; without it
  // a reading tells none.
  api->getLevel = reinterpret_cast<decltype(&::rig_get_level)>(dlsym(handle, "rig_get_level"));
  api_ = std::move(api);
  error_.clear();
  return true;
}

bool HamlibLibrary::modeKnown(const std::string& name) const {
  return api_ && !name.empty() && api_->parseMode(name.c_str()) != RIG_MODE_NONE;
}

bool RigModeKnown(const std::string& name) {
  HamlibLibrary hamlib;
  return !hamlib.load() || hamlib.modeKnown(name);
}

// The state the rig's two threads share: the worker, which does Hamlib's
// I/O one request at a time, and the watchdog, which gives up a request
// that runs past its limit.
struct HamlibRig::Shared {
  Shared(const HamlibLibrary& library, RigSettings s, std::function<void()> w)
      : settings(std::move(s)), wake(std::move(w)) {
    if (library.api()) {
      api = *library.api();
      loaded = true;
    } else {
      loadError = library.error();
    }
  }

  void work();
  void watch();
  RigResult tuneNow(uint64_t id, int64_t hz);
  RigReading readNow();
  bool open(std::string* error);
  void close();
  std::string errorText(int code) const;
  bool setConf(RIG* rig, const char* name, const std::string& value) const;
  // Adds a result and wakes the program; with mutex held.
  void deliver(RigResult r);
  // Shuts the reading side of the rig's link, when it is a socket: the
  // read Hamlib waits in ends at once. With mutex held.
  void cutLink();

  HamlibLibrary::Api api{};
  bool loaded = false;
  std::string loadError;
  const RigSettings settings;
  RIG* rig = nullptr;  // open; null while closed (touched by the worker only)

  std::mutex mutex;
  std::condition_variable cv;  // requests, the end, a request's end
  std::function<void()> wake;  // emptied by stop()
  bool stop = false;
  bool workerDone = false;
  uint64_t lastId = 0;
  // A request waiting for the worker: to tune to hz, or to read.
  struct Request {
    uint64_t id = 0;
    int64_t hz = 0;
    bool read = false;
  };
  std::optional<Request> pending;
  std::deque<RigResult> results;
  std::optional<std::pair<uint64_t, RigReading>> reading;  // a read's id and outcome
  // The request the worker is running (0: none), since when, and the one
  // the watchdog gave up (its late result is dropped).
  uint64_t inFlight = 0;
  int64_t inFlightHz = 0;
  bool inFlightRead = false;
  std::chrono::steady_clock::time_point inFlightSince;
  uint64_t givenUp = 0;
  RIG* linked = nullptr;  // the rig whose link may be cut; set by the worker
};

// Hamlib's words for an error code, its first line only; a timeout in the
// listener's words.
std::string HamlibRig::Shared::errorText(int code) const {
  if (code == -RIG_ETIMEOUT || code == RIG_ETIMEOUT) return "rig not answering";
  const char* text = api.errorText(code);
  std::string s = text ? text : "rig error";
  if (size_t nl = s.find_first_of("\r\n"); nl != std::string::npos) s.resize(nl);
  s = std::string(TrimTrailingBlanks(s, " "));
  return s.empty() ? "rig error" : s;
}

namespace {

// The system's words for an errno, starting in lower case as the rest of
// a status line does.
std::string ReasonText(int err) {
  std::string s = std::strerror(err);
  if (!s.empty()) s[0] = char(std::tolower(uint8_t(s[0])));
  return s;
}

bool IsTimeout(int code) {
  return code == -RIG_ETIMEOUT || code == RIG_ETIMEOUT;
}

bool IsConfigError(int code) {
  return code == -RIG_ECONF || code == RIG_ECONF;
}

}  // namespace

std::string RigOpenError(int code, int savedErrno, std::string_view port, bool deviceExists) {
  if (IsTimeout(code)) return "rig not answering";
  const std::string where(port);
  if (!port.empty() && port.front() != '/') {
    std::string s = "cannot connect to " + where;
    // Hamlib takes a host it cannot resolve for a bad setting.
    if (IsConfigError(code)) return s + ": no such host";
    return savedErrno != 0 ? s + ": " + ReasonText(savedErrno) : s;
  }
  if (!port.empty()) {
    if (!deviceExists) return "no such device " + where;
    std::string s = "cannot open " + where;
    return savedErrno != 0 ? s + ": " + ReasonText(savedErrno) : s;
  }
  return {};
}

bool HamlibRig::Shared::setConf(RIG* r, const char* name, const std::string& value) const {
  const token_t token = api.tokenLookup(r, name);
  return token != RIG_CONF_END && api.setConf(r, token, value.c_str()) == RIG_OK;
}

void HamlibRig::Shared::deliver(RigResult r) {
  results.push_back(std::move(r));
  // Only the newest results matter to the screens.
  while (results.size() > 8) results.pop_front();
  if (wake) wake();
}

void HamlibRig::Shared::cutLink() {
  if (!linked) return;
  // Hamlib sets the descriptor while it opens the link on the worker;
  // read once, whole. A descriptor that is no socket is left alone.
  const int fd = __atomic_load_n(&linked->state.rigport.fd, __ATOMIC_RELAXED);
  if (fd >= 0) ::shutdown(fd, SHUT_RD);
}

HamlibRig::HamlibRig(const HamlibLibrary& library, RigSettings settings, std::function<void()> wake)
    : shared_(std::make_shared<Shared>(library, std::move(settings), std::move(wake))) {
  // Each thread keeps the shared state alive for as long as it runs.
  worker_ = std::thread([s = shared_] { s->work(); });
  watchdog_ = std::thread([s = shared_] { s->watch(); });
}

void HamlibRig::stop() {
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->stop = true;
    shared_->pending.reset();
    shared_->wake = nullptr;
  }
  shared_->cv.notify_all();
}

HamlibRig::~HamlibRig() {
  stop();
  bool done;
  {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    done = shared_->cv.wait_for(lock, kTimeout, [this] { return shared_->workerDone; });
    if (!done) shared_->cutLink();
  }
  watchdog_.join();
  if (done)
    worker_.join();
  else
    worker_.detach();
}

uint64_t HamlibRig::tune(int64_t hz) {
  uint64_t id;
  {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    id = ++shared_->lastId;
    shared_->pending = Shared::Request{id, hz, false};
  }
  shared_->cv.notify_all();
  return id;
}

RigReading HamlibRig::readFrequency() {
  std::unique_lock<std::mutex> lock(shared_->mutex);
  const uint64_t id = ++shared_->lastId;
  shared_->pending = Shared::Request{id, 0, true};
  shared_->cv.notify_all();
  // The watchdog answers at kRequestLimit; the margin is for a worker
  // that never took the request up.
  const bool answered = shared_->cv.wait_for(lock, kRequestLimit + kTimeout, [&] {
    return shared_->reading && shared_->reading->first == id;
  });
  if (!answered) return {false, 0, "rig not answering"};
  RigReading r = std::move(shared_->reading->second);
  shared_->reading.reset();
  return r;
}

std::optional<RigResult> HamlibRig::takeResult() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (shared_->results.empty()) return std::nullopt;
  RigResult r = std::move(shared_->results.front());
  shared_->results.pop_front();
  return r;
}

// The worker sleeps on the condition until a request or the end comes: no
// rig I/O happens while nothing is asked.
void HamlibRig::Shared::work() {
  for (;;) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(mutex);
      cv.wait(lock, [this] { return stop || pending.has_value(); });
      if (stop) break;
      request = *pending;
      pending.reset();
      inFlight = request.id;
      inFlightHz = request.hz;
      inFlightRead = request.read;
      inFlightSince = std::chrono::steady_clock::now();
    }
    cv.notify_all();
    if (request.read) {
      RigReading r = readNow();
      std::lock_guard<std::mutex> lock(mutex);
      inFlight = 0;
      if (request.id != givenUp) reading = std::make_pair(request.id, std::move(r));
    } else {
      RigResult r = tuneNow(request.id, request.hz);
      std::lock_guard<std::mutex> lock(mutex);
      inFlight = 0;
      if (r.id != givenUp) deliver(std::move(r));
    }
    cv.notify_all();
  }
  close();
  {
    std::lock_guard<std::mutex> lock(mutex);
    workerDone = true;
  }
  cv.notify_all();
}

// The watchdog sleeps until a request is in flight, then until it ends or
// its limit comes; at the limit it answers for the worker and cuts the link.
void HamlibRig::Shared::watch() {
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    cv.wait(lock, [this] { return stop || (inFlight != 0 && inFlight != givenUp); });
    if (stop) return;
    const uint64_t id = inFlight;
    const auto limit = inFlightSince + kRequestLimit;
    if (cv.wait_until(lock, limit, [&] { return stop || inFlight != id; })) continue;
    givenUp = id;
    cutLink();
    if (inFlightRead) {
      reading = std::make_pair(id, RigReading{false, 0, "rig not answering"});
      cv.notify_all();
      continue;
    }
    RigResult r;
    r.id = id;
    r.hz = inFlightHz;
    r.error = "rig not answering";
    deliver(std::move(r));
  }
}

RigResult HamlibRig::Shared::tuneNow(uint64_t id, int64_t hz) {
  RigResult r;
  r.id = id;
  r.hz = hz;
  if (!loaded) {
    r.error = loadError;
    return r;
  }
  if (!rig && !open(&r.error)) return r;
  const int freqCode = api.setFreq(rig, RIG_VFO_CURR, freq_t(hz));
  if (freqCode != RIG_OK) {
    r.error = errorText(freqCode);
    // Opened again at the next request: the link may have gone.
    close();
    return r;
  }
  r.tuned = true;
  // The frequency is what counts; a rig that will not take the mode is
  // still tuned and only told about it.
  const rmode_t mode = api.parseMode(settings.mode.c_str());
  if (mode != RIG_MODE_NONE) {
    const int modeCode = api.setMode(rig, RIG_VFO_CURR, mode, RIG_PASSBAND_NOCHANGE);
    if (modeCode != RIG_OK) r.error = "mode " + settings.mode + " refused";
  }
  return r;
}

RigReading HamlibRig::Shared::readNow() {
  RigReading r;
  if (!loaded) {
    r.error = loadError;
    return r;
  }
  if (!rig && !open(&r.error)) return r;
  freq_t freq = 0;
  const int code = api.getFreq(rig, RIG_VFO_CURR, &freq);
  if (code != RIG_OK) {
    r.error = errorText(code);
    close();
    return r;
  }
  r.read = true;
  r.hz = std::llround(freq);
  // The mode and the signal's strength are told when the rig tells them;
  // a rig that does not leaves them out, and the frequency stands.
  rmode_t mode = RIG_MODE_NONE;
  pbwidth_t width = 0;
  if (api.getMode(rig, RIG_VFO_CURR, &mode, &width) == RIG_OK && mode != RIG_MODE_NONE)
    if (const char* name = api.modeName(mode)) r.mode = name;
  value_t level{};
  if (api.getLevel && api.getLevel(rig, RIG_VFO_CURR, RIG_LEVEL_STRENGTH, &level) == RIG_OK)
    r.strength = level.i;
  return r;
}

bool HamlibRig::Shared::open(std::string* error) {
  RIG* made = api.init(rig_model_t(settings.model));
  if (!made) {
    *error = "no rig model " + std::to_string(settings.model);
    return false;
  }
  if (!settings.port.empty()) setConf(made, "rig_pathname", settings.port);
  if (settings.speed > 0) setConf(made, "serial_speed", std::to_string(settings.speed));
  setConf(made, "timeout", std::to_string(kTimeout.count()));
  setConf(made, "retry", kRetries);
  {
    std::lock_guard<std::mutex> lock(mutex);
    linked = made;
  }
  errno = 0;
  const int code = api.open(made);
  const int openErrno = errno;
  if (code != RIG_OK) {
    struct stat device {};
    const bool exists = !settings.port.empty() && stat(settings.port.c_str(), &device) == 0;
    *error = RigOpenError(code, openErrno, settings.port, exists);
    if (error->empty()) *error = "rig not answering: " + errorText(code);
    {
      std::lock_guard<std::mutex> lock(mutex);
      linked = nullptr;
    }
    api.cleanup(made);
    return false;
  }
  rig = made;
  return true;
}

void HamlibRig::Shared::close() {
  if (!rig) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    linked = nullptr;
  }
  api.close(rig);
  api.cleanup(rig);
  rig = nullptr;
}

uint64_t ScriptedRig::tune(int64_t hz) {
  asked_.push_back(hz);
  RigResult r;
  r.id = ++lastId_;
  r.hz = hz;
  switch (answer_) {
    case Answer::kTuned:
      r.tuned = true;
      results_.push_back(r);
      break;
    case Answer::kFail:
      r.error = error_;
      results_.push_back(r);
      break;
    case Answer::kSilent:
      break;
  }
  return r.id;
}

RigReading ScriptedRig::readFrequency() {
  switch (answer_) {
    case Answer::kTuned:
      return {true, onHz_, "", mode_, strength_};
    case Answer::kFail:
      return {false, 0, error_};
    case Answer::kSilent:
      break;
  }
  return {false, 0, "rig not answering"};
}

std::optional<RigResult> ScriptedRig::takeResult() {
  if (results_.empty()) return std::nullopt;
  RigResult r = results_.front();
  results_.pop_front();
  return r;
}

}  // namespace platform
