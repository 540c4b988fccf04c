// The terminal input decoder on arbitrary bytes, cut into reads that arrive
// at different times: no fault, every mouse report on a cell, nothing left
// waiting once the Esc wait is over, and the same events whether the bytes
// come in one read or in several at the same moment.
//
// Input: a control byte (bits 0-3: read size - 1; bits 4-6: tens of
// milliseconds between reads; bit 7: an ISO-8859-1 terminal), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/charset.h"
#include "platform/input_decoder.h"
#include "platform/mouse_driver.h"

namespace {

using platform::InputDecoder;
using platform::InputEvent;

bool SameEvent(const InputEvent& a, const InputEvent& b) {
  if (a.type != b.type) return false;
  return a.type == InputEvent::kKey ? a.key == b.key : a.mouse == b.mouse;
}

void Drain(InputDecoder& d, std::vector<InputEvent>* out) {
  InputEvent e;
  while (d.next(&e)) {
    if (e.type == InputEvent::kMouse) {
      FUZZ_CHECK(e.mouse.col >= 1 && e.mouse.row >= 1);
      constexpr uint16_t kAll =
          platform::kPrimaryButton | platform::kSecondaryButton | platform::kMiddleButton;
      FUZZ_CHECK((e.mouse.buttons & ~kAll) == 0);
    }
    out->push_back(e);
  }
}

// Feeds the bytes in reads of `chunk` bytes, `gapMs` apart, then lets the
// Esc wait pass.
std::vector<InputEvent> Decode(std::string_view bytes, size_t chunk, int gapMs,
                               const platform::Charset* cs) {
  InputDecoder d;
  d.setCharset(cs);
  std::vector<InputEvent> events;
  uint64_t now = 1000;
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    d.feed(bytes.substr(at, chunk), now);
    Drain(d, &events);
    const int due = d.msUntilFlush(now);
    FUZZ_CHECK(due >= -1 && due <= InputDecoder::kEscWaitMs);
    FUZZ_CHECK((due == -1) == !d.waiting());
    now += uint64_t(gapMs);
    d.flush(now);
    Drain(d, &events);
  }
  now += InputDecoder::kEscWaitMs;
  d.flush(now);
  Drain(d, &events);
  FUZZ_CHECK(!d.waiting());
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const platform::Charset utf8;
  static const platform::Charset latin1 = platform::Charset::EightBit("ISO-8859-1");
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const size_t chunk = size_t(control & 0x0F) + 1;
  const int gapMs = ((control >> 4) & 7) * 10;
  const platform::Charset* cs = (control & 0x80) ? &latin1 : &utf8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::vector<InputEvent> chunked = Decode(bytes, chunk, gapMs, cs);
  if (gapMs == 0) {
    const std::vector<InputEvent> whole = Decode(bytes, bytes.size() + 1, 0, cs);
    FUZZ_CHECK(whole.size() == chunked.size());
    for (size_t i = 0; i < whole.size(); ++i) FUZZ_CHECK(SameEvent(whole[i], chunked[i]));
  }
  return 0;
}
