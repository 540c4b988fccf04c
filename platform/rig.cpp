#include "platform/rig.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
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
  std::string hamlibWords(int code) const;
  // What a failed call tells the listener (RigErrorText), for this rig's port.
  std::string failureText(int code, int savedErrno, bool opening) const;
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
  RIG* rig = nullptr;    // open; null while closed (touched by the worker only)
  std::string port;      // the port Hamlib was given or chose (the worker's)
  bool network = false;  // that port is a network address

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

// Hamlib's words for an error code, its first line only.
std::string HamlibRig::Shared::hamlibWords(int code) const {
  const char* text = api.errorText(code);
  std::string s = text ? text : "";
  if (size_t nl = s.find_first_of("\r\n"); nl != std::string::npos) s.resize(nl);
  return std::string(TrimTrailingBlanks(s, " "));
}

std::string HamlibRig::Shared::failureText(int code, int savedErrno, bool opening) const {
  struct stat device {};
  const bool exists = !network && !port.empty() && stat(port.c_str(), &device) == 0;
  const std::string words = hamlibWords(code);
  return RigErrorText({code, savedErrno, port, network, exists, opening, words});
}

namespace {

constexpr const char* kNotAnswering = "rig not answering";

// The system's words for an errno, starting in lower case as the rest of
// a status line does.
std::string ReasonText(int err) {
  std::string s = std::strerror(err);
  if (!s.empty()) s[0] = char(std::tolower(uint8_t(s[0])));
  return s;
}

// Hamlib's codes whose meaning alone says what happened, in ORLX's words.
struct CodeWords {
  int code;
  const char* words;
};
constexpr CodeWords kCodeWords[] = {
    {RIG_ETIMEOUT, kNotAnswering},
    {RIG_EPROTO, "rig sent no answer ORLX can read"},
    {RIG_ETRUNC, "rig sent no answer ORLX can read"},
    {RIG_ERJCTED, "rig refused the request"},
    {RIG_EINVAL, "rig refused the request"},
    {RIG_EDOM, "rig refused the request"},
    {RIG_EVFO, "rig refused the request"},
    {RIG_ENTARGET, "rig refused the request"},
    {RIG_ENIMPL, "rig model cannot do that"},
    {RIG_ENAVAIL, "rig model cannot do that"},
    {RIG_EDEPRECATED, "rig model cannot do that"},
    {RIG_EPOWER, "rig switched off"},
};

// The errnos of a connection that was never made, or that the network
// lost: what the system says of them is the reason. Any other errno beside
// Hamlib's I/O error on a network link (none, a broken pipe, a reset, or
// one left over from elsewhere) means the other end closed it.
bool IsNetworkReason(int err) {
  switch (err) {
    case ECONNREFUSED:
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case ETIMEDOUT:
    case EADDRNOTAVAIL:
    case EACCES:
    case EPERM:
      return true;
    default:
      return false;
  }
}

std::string WithReason(std::string s, int err) {
  return err != 0 ? s + ": " + ReasonText(err) : s;
}

}  // namespace

std::string RigErrorText(const RigFailure& f) {
  const int code = f.code < 0 ? -f.code : f.code;
  const std::string where(f.port);
  if (f.network && f.opening && code == RIG_ECONF)
    return "cannot connect to " + where + ": no such host";  // Hamlib's word for an unknown host
  if (code == RIG_EIO && f.network) {
    if (!IsNetworkReason(f.savedErrno)) return "rig closed the connection";
    return (f.opening ? "cannot connect to " : "lost the connection to ") + where + ": " +
           ReasonText(f.savedErrno);
  }
  if (code == RIG_EIO && !f.port.empty()) {
    if (!f.deviceExists) return "no such device " + where;
    return WithReason((f.opening ? "cannot open " : "lost the link to ") + where, f.savedErrno);
  }
  for (const CodeWords& w : kCodeWords)
    if (w.code == code) return w.words;
  return f.hamlibWords.empty() ? "rig error" : "rig error: " + std::string(f.hamlibWords);
}

std::optional<int64_t> UsableHz(double hz) {
  // Written so that nan fails too.
  if (!(hz >= 0.5 && hz <= kMaxRigHz)) return std::nullopt;
  return std::llround(hz);
}

std::string UnusableFrequencyText(double hz) {
  char number[32];
  if (std::isnan(hz))
    std::snprintf(number, sizeof number, "nan");
  else if (std::isinf(hz))
    std::snprintf(number, sizeof number, "%s", hz < 0 ? "-inf" : "inf");
  else
    std::snprintf(number, sizeof number, "%.12g Hz", hz);
  return std::string("the rig reported no usable frequency: ") + number;
}

bool RigPortNumberValid(std::string_view setting) {
  if (setting.empty() || setting.front() == '/') return true;
  std::string_view port;
  if (setting.front() == '[') {
    // "[address]:port"; an address alone names no port.
    const size_t close = setting.find(']');
    if (close == std::string_view::npos || close + 1 >= setting.size() || setting[close + 1] != ':')
      return true;
    port = setting.substr(close + 2);
  } else {
    const size_t colon = setting.find(':');
    // No colon: a host alone; two or more: an IPv6 address.
    if (colon == std::string_view::npos || setting.find(':', colon + 1) != std::string_view::npos)
      return true;
    port = setting.substr(colon + 1);
  }
  if (port.empty() || port.size() > 5 ||
      port.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  int n = 0;
  for (char c : port) n = n * 10 + (c - '0');
  return n >= 1 && n <= 65535;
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
  if (!answered) return {false, 0, kNotAnswering};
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
      reading = std::make_pair(id, RigReading{false, 0, kNotAnswering});
      cv.notify_all();
      continue;
    }
    RigResult r;
    r.id = id;
    r.hz = inFlightHz;
    r.error = kNotAnswering;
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
  errno = 0;
  const int freqCode = api.setFreq(rig, RIG_VFO_CURR, freq_t(hz));
  if (freqCode != RIG_OK) {
    r.error = failureText(freqCode, errno, false);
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
  errno = 0;
  const int code = api.getFreq(rig, RIG_VFO_CURR, &freq);
  if (code != RIG_OK) {
    r.error = failureText(code, errno, false);
    close();
    return r;
  }
  // A number no receiver can be on is no reading (nan, inf, 1e23 Hz).
  const std::optional<int64_t> hz = UsableHz(freq);
  if (!hz) {
    r.error = UnusableFrequencyText(freq);
    return r;
  }
  r.read = true;
  r.hz = *hz;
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
  // The port as Hamlib will use it: the model's own when none was given.
  port = made->state.rigport.pathname;
  network = made->state.rigport.type.rig == RIG_PORT_NETWORK ||
            made->state.rigport.type.rig == RIG_PORT_UDP_NETWORK;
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
    *error = failureText(code, openErrno, true);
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

RigResult ScriptedRig::answered(RigResult r, Answer a, const std::string& error) const {
  r.tuned = a == Answer::kTuned;
  r.error = a == Answer::kFail ? error : std::string();
  return r;
}

uint64_t ScriptedRig::tune(int64_t hz) {
  asked_.push_back(hz);
  RigResult r;
  r.id = ++lastId_;
  r.hz = hz;
  switch (answer_) {
    case Answer::kTuned:
    case Answer::kFail:
      results_.push_back(answered(r, answer_, error_));
      break;
    case Answer::kHeld:
      held_.push_back(r);
      break;
    case Answer::kSilent:
      break;
  }
  return r.id;
}

void ScriptedRig::answerHeld(Answer a, std::string error) {
  for (const RigResult& r : held_) results_.push_back(answered(r, a, error));
  held_.clear();
}

RigReading ScriptedRig::readFrequency() {
  switch (answer_) {
    case Answer::kTuned:
      return {true, onHz_, "", mode_, strength_};
    case Answer::kFail:
      return {false, 0, error_};
    case Answer::kSilent:
    case Answer::kHeld:
      break;
  }
  return {false, 0, kNotAnswering};
}

std::optional<RigResult> ScriptedRig::takeResult() {
  if (results_.empty()) return std::nullopt;
  RigResult r = results_.front();
  results_.pop_front();
  return r;
}

}  // namespace platform
