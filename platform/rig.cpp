#include "platform/rig.h"

#include <hamlib/rig.h>

#include <string_view>
#include <utility>

#include "platform/text_parts.h"

namespace platform {

namespace {

// Hamlib's waits for a rig that does not answer: one short try, so that a
// dead rig is reported within about a second.
constexpr const char* kTimeoutMs = "800";
constexpr const char* kRetries = "0";

// Hamlib's words for an error code, its first line only; a timeout in the
// listener's words.
std::string ErrorText(int code) {
  if (code == -RIG_ETIMEOUT || code == RIG_ETIMEOUT) return "rig not answering";
  const char* text = rigerror2(code);
  std::string s = text ? text : "rig error";
  if (size_t nl = s.find_first_of("\r\n"); nl != std::string::npos) s.resize(nl);
  s = std::string(TrimTrailingBlanks(s, " "));
  return s.empty() ? "rig error" : s;
}

// Hamlib keeps its debug level and backends program-wide: set once, before
// the first rig is made, so that it never writes over the screen.
void QuietHamlib() {
  static const bool quiet = [] {
    rig_set_debug(RIG_DEBUG_NONE);
    return true;
  }();
  (void)quiet;
}

bool SetConf(RIG* rig, const char* name, const std::string& value) {
  const token_t token = rig_token_lookup(rig, name);
  return token != RIG_CONF_END && rig_set_conf(rig, token, value.c_str()) == RIG_OK;
}

}  // namespace

bool RigModeKnown(const std::string& name) {
  QuietHamlib();
  return !name.empty() && rig_parse_mode(name.c_str()) != RIG_MODE_NONE;
}

HamlibRig::HamlibRig(RigSettings settings, std::function<void()> wake)
    : settings_(std::move(settings)), wake_(std::move(wake)) {
  QuietHamlib();
  worker_ = std::thread([this] { work(); });
}

HamlibRig::~HamlibRig() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pending_.reset();
  }
  cv_.notify_one();
  worker_.join();
}

uint64_t HamlibRig::tune(int64_t hz) {
  uint64_t id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = ++lastId_;
    pending_ = std::make_pair(id, hz);
  }
  cv_.notify_one();
  return id;
}

std::optional<RigResult> HamlibRig::takeResult() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (results_.empty()) return std::nullopt;
  RigResult r = std::move(results_.front());
  results_.pop_front();
  return r;
}

// The worker sleeps on the condition until a request or the end comes: no
// rig I/O happens while nothing is asked.
void HamlibRig::work() {
  for (;;) {
    std::pair<uint64_t, int64_t> request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [this] { return stop_ || pending_.has_value(); });
      if (stop_) break;
      request = *pending_;
      pending_.reset();
    }
    RigResult r = tuneNow(request.first, request.second);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      results_.push_back(std::move(r));
      // Only the newest results matter to the screens.
      while (results_.size() > 8) results_.pop_front();
    }
    if (wake_) wake_();
  }
  close();
}

RigResult HamlibRig::tuneNow(uint64_t id, int64_t hz) {
  RigResult r;
  r.id = id;
  r.hz = hz;
  if (!rig_ && !open(&r.error)) return r;
  RIG* rig = static_cast<RIG*>(rig_);
  const int freqCode = rig_set_freq(rig, RIG_VFO_CURR, freq_t(hz));
  if (freqCode != RIG_OK) {
    r.error = ErrorText(freqCode);
    // Opened again at the next request: the link may have gone.
    close();
    return r;
  }
  r.tuned = true;
  // The frequency is what counts; a rig that will not take the mode is
  // still tuned and only told about it.
  const rmode_t mode = rig_parse_mode(settings_.mode.c_str());
  if (mode != RIG_MODE_NONE) {
    const int modeCode = rig_set_mode(rig, RIG_VFO_CURR, mode, RIG_PASSBAND_NOCHANGE);
    if (modeCode != RIG_OK) r.error = "mode " + settings_.mode + " refused";
  }
  return r;
}

bool HamlibRig::open(std::string* error) {
  RIG* rig = rig_init(rig_model_t(settings_.model));
  if (!rig) {
    *error = "no rig model " + std::to_string(settings_.model);
    return false;
  }
  if (!settings_.port.empty()) SetConf(rig, "rig_pathname", settings_.port);
  if (settings_.speed > 0) SetConf(rig, "serial_speed", std::to_string(settings_.speed));
  SetConf(rig, "timeout", kTimeoutMs);
  SetConf(rig, "retry", kRetries);
  const int code = rig_open(rig);
  if (code != RIG_OK) {
    *error = ErrorText(code);
    if (*error != "rig not answering") *error = "rig not answering: " + *error;
    rig_cleanup(rig);
    return false;
  }
  rig_ = rig;
  return true;
}

void HamlibRig::close() {
  if (!rig_) return;
  RIG* rig = static_cast<RIG*>(rig_);
  rig_close(rig);
  rig_cleanup(rig);
  rig_ = nullptr;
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

std::optional<RigResult> ScriptedRig::takeResult() {
  if (results_.empty()) return std::nullopt;
  RigResult r = results_.front();
  results_.pop_front();
  return r;
}

}  // namespace platform
