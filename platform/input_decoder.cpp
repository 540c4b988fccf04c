#include "platform/input_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/mouse_driver.h"
#include "platform/text_parts.h"

namespace platform {

namespace {

constexpr char kEscByte = '\x1b';
// A sequence whose final byte does not come within this many bytes is
// garbage, not a key: those bytes are dropped, whether they came in one
// read or in several.
constexpr size_t kMaxPending = 256;

// Bytes used by a sequence that found no final byte in s: the garbage
// window when it is full, everything when nothing more is to come, else 0
// (wait for more).
size_t Unfinished(std::string_view s, bool stale) {
  if (s.size() >= kMaxPending) return kMaxPending;
  return stale ? s.size() : 0;
}

// Keys without a character, with the PC scan codes they give alone, with
// Shift, with Ctrl and with Alt.
enum Named {
  kUpKey,
  kDownKey,
  kLeftKey,
  kRightKey,
  kHomeKey,
  kEndKey,
  kPgUpKey,
  kPgDnKey,
  kInsKey,
  kDelKey,
  kF1Key,
  kF11Key = kF1Key + 10,
  kF12Key,
};

struct Scans {
  uint8_t plain, shifted, ctrl, alt;
};

constexpr Scans kNamedScans[] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {59, 0x54, 0x5E, 0x68},    // F1; F2 to F10 follow on each column
    {60, 0x55, 0x5F, 0x69},   {61, 0x56, 0x60, 0x6A}, {62, 0x57, 0x61, 0x6B},
    {63, 0x58, 0x62, 0x6C},   {64, 0x59, 0x63, 0x6D}, {65, 0x5A, 0x64, 0x6E},
    {66, 0x5B, 0x65, 0x6F},   {67, 0x5C, 0x66, 0x70}, {68, 0x5D, 0x67, 0x71},
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

constexpr uint8_t kShift = kLeftShift;

KeyEvent NamedKey(int id, uint8_t mods) {
  const Scans& s = kNamedScans[id];
  uint8_t scan = (mods & kAlt)                         ? s.alt
                 : (mods & kCtrl)                      ? s.ctrl
                 : (mods & (kLeftShift | kRightShift)) ? s.shifted
                                                       : s.plain;
  return KeyEvent{scan, 0, mods};
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
uint8_t ModifierBits(int param) {
  int m = param >= 2 ? param - 1 : 0;
  uint8_t bits = 0;
  if (m & 1) bits |= kShift;
  if (m & (2 | 8)) bits |= kAlt;
  if (m & 4) bits |= kCtrl;
  return bits;
}

// Ctrl+\ ] ^ _ give codes 0x1C to 0x1F on the keys \ ] 6 -.
constexpr uint8_t kCtrlPunctScans[4] = {0x2B, 0x1B, 0x07, 0x0C};

// The PC key for a character typed with the given modifiers; false when
// there is none (a character code page 437 lacks).
bool CharKey(char32_t cp, uint8_t mods, KeyEvent* k) {
  const bool alt = mods & kAlt, ctrl = mods & kCtrl, shift = mods & kShift;
  switch (cp) {
    case '\r':
    case '\n':
      *k = {scan::kEnter, uint8_t(alt ? 0 : 13), mods};
      return true;
    case 0x7F:
    case 0x08:
      *k = {scan::kBackspace, uint8_t(alt ? 0 : 8), mods};
      return true;
    case '\t':
      if (alt)
        *k = {0xA5, 0, mods};
      else if (ctrl)
        *k = {0x94, 0, mods};
      else
        *k = {scan::kTab, uint8_t(shift ? 0 : 9), mods};
      return true;
    case kEscChar:
      *k = {scan::kEsc, uint8_t(alt ? 0 : kEscChar), mods};
      return true;
    case ' ':
      *k = {scan::kSpace, ' ', mods};
      return true;
    case 0:  // Ctrl+Space or Ctrl+@: the PC's Ctrl+2
      *k = {0x03, 0, uint8_t(mods | kCtrl)};
      return true;
  }
  if (cp < 0x20) {
    uint8_t c = uint8_t(cp);
    uint8_t s = c <= 26 ? ScanCodeForChar(c) : kCtrlPunctScans[c - 0x1C];
    *k = {s, uint8_t(alt ? 0 : c), uint8_t(mods | kCtrl)};
    return true;
  }
  if (cp < 0x7F) {
    uint8_t c = uint8_t(cp);
    uint8_t s = ScanCodeForChar(c);
    bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (ctrl && letter) {
      *k = {s, uint8_t(alt ? 0 : (c & 0x1F)), mods};
    } else if (alt) {
      // Alt on the top row gives its own codes: Alt+1 to Alt+0, Alt+-, Alt+=.
      if (s >= 0x02 && s <= 0x0D) s = uint8_t(s + 0x76);
      *k = {s, 0, mods};
    } else {
      *k = {s, c, mods};
    }
    return true;
  }
  uint8_t code;
  if (!UnicodeToCp437(cp, &code)) return false;
  // No key of its own: it arrives as the PC's Alt+keypad entry does.
  *k = {0, code, mods};
  return true;
}

// Keypad keys in application mode (SS3 j to y and X): character and the
// scan code of the keypad key.
bool KeypadKey(char f, KeyEvent* k) {
  static const char kChars[] = "*+,-./0123456789";
  static const uint8_t kScans[] = {0x37, 0x4E, 0x33, 0x4A, 0x53, 0x35, 0x52, 0x4F,
                                   0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (f == 'X') {
    *k = {0x0D, '=', 0};
    return true;
  }
  if (f == 'M') {
    *k = {scan::kEnter, 13, 0};
    return true;
  }
  if (f < 'j' || f > 'y') return false;
  *k = {kScans[f - 'j'], uint8_t(kChars[f - 'j']), 0};
  return true;
}

int ArrowFor(char f) {
  switch (f) {
    case 'A':
      return kUpKey;
    case 'B':
      return kDownKey;
    case 'C':
      return kRightKey;
    case 'D':
      return kLeftKey;
    case 'H':
      return kHomeKey;
    case 'F':
      return kEndKey;
  }
  return -1;
}

// CSI n ~: the VT220 numbers. rxvt numbers Shift+F3 to Shift+F10 on from 25.
int TildeKey(int n, uint8_t* extra) {
  switch (n) {
    case 1:
    case 7:
      return kHomeKey;
    case 2:
      return kInsKey;
    case 3:
      return kDelKey;
    case 4:
    case 8:
      return kEndKey;
    case 5:
      return kPgUpKey;
    case 6:
      return kPgDnKey;
    case 23:
      return kF11Key;
    case 24:
      return kF12Key;
  }
  if (n >= 11 && n <= 15) return kF1Key + n - 11;
  if (n >= 17 && n <= 21) return kF1Key + 5 + n - 17;
  static const int kRxvtShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (kRxvtShifted[i] == n) {
      *extra |= kShift;
      return kF1Key + 2 + i;
    }
  }
  return -1;
}

// A CSI sequence after ESC [ (or an SS3 one after ESC O): an optional
// marker, numeric parameters separated by ';' (sub-parameters after ':'
// are skipped), intermediate bytes (ignored) and the final byte.
struct CsiParams {
  static constexpr int kMax = 8;  // parameters past the eighth are dropped
  char marker = 0;                // '<', '=', '>' or '?' before the parameters; 0 for none
  int values[kMax];               // -1 where a parameter was left empty
  int count = 0;
  char final = 0;  // 0 until the sequence is complete

  // Parameter n, or def when it is missing or empty.
  int get(int n, int def) const { return n < count && values[n] >= 0 ? values[n] : def; }
};

// The two sequences with parameters: CSI (ESC [) takes a marker,
// intermediate bytes and rxvt's '$' ending; SS3 (ESC O) only parameters
// and a final byte from '@' to '~'.
enum class SequenceForm { kCsi, kSs3 };

// Reads the CSI or SS3 sequence at the start of s (s[0..1] is ESC [ or
// ESC O) into *p. Returns the bytes it takes when complete (p->final set),
// the bytes before a byte that breaks it off (p->final stays 0): a control
// or non-ASCII byte, and in SS3 any byte its form has no place for; or 0
// when s, or the first kMaxPending bytes of it, end before the final byte.
// Values are capped at 1,000,000.
size_t ParseCsi(std::string_view s, CsiParams* p, SequenceForm form = SequenceForm::kCsi) {
  const bool csi = form == SequenceForm::kCsi;
  size_t i = 2;
  if (csi && (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?')) p->marker = s[i++];
  int cur = -1;
  bool subParam = false;
  const size_t window = std::min(s.size(), kMaxPending);
  for (; i < window; ++i) {
    const uint8_t b = uint8_t(s[i]);
    if (b >= '0' && b <= '9') {
      if (!subParam) cur = std::min((cur < 0 ? 0 : cur) * 10 + (b - '0'), 1'000'000);
    } else if (b == ';') {
      if (p->count < CsiParams::kMax) p->values[p->count++] = cur;
      cur = -1;
      subParam = false;
    } else if (b == ':') {
      subParam = true;
    } else if ((csi && b == '$') || (b >= 0x40 && b <= 0x7E)) {  // rxvt ends Shift keys with $
      if (p->count < CsiParams::kMax) p->values[p->count++] = cur;
      p->final = char(b);
      return i + 1;
    } else if (csi && b >= 0x20 && b <= 0x2F) {
      // intermediate bytes: none of the keys use them
    } else {
      return i;  // broken off by a control byte, a non-ASCII byte or one out of place
    }
  }
  return 0;
}

// CSI 1;mods P to S: xterm's F1 to F4. The modified ones carry a 1 first;
// anything else (a cursor position report) is no key.
bool XtermFunctionKey(const CsiParams& p, uint8_t mods, KeyEvent* k) {
  if (p.count >= 2 && p.get(0, 1) != 1) return false;
  *k = NamedKey(kF1Key + p.final - 'P', mods);
  return true;
}

// CSI n ~ (VT220; mods as the second parameter) and rxvt's CSI n ^ (Ctrl),
// CSI n $ (Shift) and CSI n @ (Ctrl+Shift); CSI 27;mods;code ~ is xterm's
// modifyOtherKeys form, a character with its modifiers.
bool TildeFormKey(const CsiParams& p, uint8_t altBit, uint8_t mods, KeyEvent* k) {
  const int n = p.get(0, 0);
  if (p.final == '~' && n == 27) return CharKey(char32_t(p.get(2, 0)), mods, k);
  uint8_t m = p.final == '~' ? mods : altBit;
  if (p.final == '^' || p.final == '@') m |= kCtrl;
  if (p.final == '$' || p.final == '@') m |= kShift;
  const int id = TildeKey(n, &m);
  if (id < 0) return false;
  *k = NamedKey(id, m);
  return true;
}

// The key of a complete CSI sequence without a marker, other than a mouse
// report; false when it names none. altBit: an Esc came before it.
bool CsiKey(const CsiParams& p, uint8_t altBit, KeyEvent* k) {
  const uint8_t mods = uint8_t(altBit | ModifierBits(p.get(1, 1)));
  if (int id = ArrowFor(p.final); id >= 0) {
    *k = NamedKey(id, mods);
    return true;
  }
  switch (p.final) {
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return XtermFunctionKey(p, mods, k);
    case 'Z':  // Shift+Tab
      *k = KeyEvent{scan::kTab, 0, uint8_t(mods | kShift)};
      return true;
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt: Shift with the arrows
      *k = NamedKey(ArrowFor(char(p.final - 'a' + 'A')), uint8_t(altBit | kShift));
      return true;
    case '~':
    case '^':
    case '$':
    case '@':
      return TildeFormKey(p, altBit, mods, k);
    case 'u':  // CSI code;mods u: a character with its modifiers
      return CharKey(char32_t(p.get(0, 0)), mods, k);
  }
  return false;
}

}  // namespace

void InputDecoder::feed(std::string_view bytes, uint64_t nowMs) {
  // What waited from an earlier read has had its time: it stands alone.
  flush(nowMs);
  pending_.append(bytes);
  lastBytesMs_ = nowMs;
  decode(false);
}

void InputDecoder::flush(uint64_t nowMs) {
  if (!pending_.empty() && nowMs >= lastBytesMs_ + kEscWaitMs) decode(true);
}

int InputDecoder::msUntilFlush(uint64_t nowMs) const {
  if (pending_.empty()) return -1;
  uint64_t due = lastBytesMs_ + kEscWaitMs;
  return nowMs >= due ? 0 : int(due - nowMs);
}

bool InputDecoder::next(InputEvent* e) {
  if (events_.empty()) return false;
  *e = events_.front();
  events_.pop_front();
  return true;
}

void InputDecoder::wheel(int8_t notch, int col, int row) {
  if (col < 1 || row < 1) return;
  InputEvent e;
  e.type = InputEvent::kMouse;
  e.mouse = MouseReport{col, row, held_, MouseReport::kWheel, notch};
  events_.push_back(e);
}

void InputDecoder::refused() {
  InputEvent e;
  e.type = InputEvent::kRefused;
  events_.push_back(e);
}

void InputDecoder::key(KeyEvent k) {
  InputEvent e;
  e.type = InputEvent::kKey;
  e.key = k;
  events_.push_back(e);
}

void InputDecoder::decode(bool stale) {
  std::string_view all = pending_;
  size_t pos = 0;
  while (pos < all.size()) {
    size_t n = decodeOne(all.substr(pos), stale, false);
    if (n == 0) {
      if (!stale) break;
      n = all.size() - pos;
    }
    pos += n;
  }
  pending_.erase(0, pos);
}

// Each decoder takes the bytes from one key or report on and returns how
// many it used, or 0 when they end before the key does (then, when stale,
// the cut-off rest is taken as what it can be, or dropped). alt: an Esc
// before them was the Alt prefix.
size_t InputDecoder::decodeOne(std::string_view s, bool stale, bool alt) {
  if (s[0] == kEscByte) return decodeEsc(s, stale, alt);
  return decodeText(s, stale, alt);
}

size_t InputDecoder::decodeEsc(std::string_view s, bool stale, bool alt) {
  const uint8_t altBit = alt ? kAlt : 0;
  KeyEvent k;
  if (s.size() == 1) {
    if (!stale) return 0;
    CharKey(kEscChar, altBit, &k);
    key(k);
    return 1;
  }
  if (s[1] == '[') return decodeCsi(s, stale, alt);
  if (s[1] == 'O') return decodeSs3(s, stale, alt);
  if (s[1] == kEscByte) {
    // Esc Esc [ and Esc Esc O: Alt with a key sent as a sequence.
    if (!alt && s.size() >= 3 && (s[2] == '[' || s[2] == 'O')) {
      size_t n = decodeEsc(s.substr(1), stale, true);
      return n ? n + 1 : 0;
    }
    if (!alt && s.size() == 2 && !stale) return 0;
    // Otherwise the first Esc was a key of its own.
    CharKey(kEscChar, altBit, &k);
    key(k);
    return 1;
  }
  size_t n = decodeText(s.substr(1), stale, true);
  return n ? n + 1 : 0;
}

size_t InputDecoder::decodeCsi(std::string_view s, bool stale, bool alt) {
  const uint8_t altBit = alt ? kAlt : 0;
  if (s.size() < 3) {
    if (!stale) return 0;
    KeyEvent k;
    CharKey('[', kAlt, &k);
    key(k);
    return 2;
  }
  if (s[2] == '[') return decodeLinuxFunctionKey(s, stale, altBit);
  if (s[2] == 'M') return decodeX10Mouse(s, stale);

  CsiParams p;
  const size_t used = ParseCsi(s, &p);
  if (!p.final) return used ? used : Unfinished(s, stale);
  if (p.marker == '<') {  // SGR mouse report
    if (p.final == 'M' || p.final == 'm')
      mouse(p.get(0, 0), p.get(1, 0), p.get(2, 0), p.final == 'm' ? kSgrRelease : kSgr);
    return used;
  }
  if (p.marker) return used;  // replies to queries nobody made
  if (p.final == 'M') {       // urxvt mouse report: CSI b;x;y M with b as in the X10 form
    if (p.count == 3) mouse(p.get(0, 0) - 32, p.get(1, 0), p.get(2, 0), kLegacy);
    return used;
  }
  KeyEvent k;
  if (CsiKey(p, altBit, &k)) key(k);
  return used;
}

size_t InputDecoder::decodeLinuxFunctionKey(std::string_view s, bool stale, uint8_t altBit) {
  // The Linux console's F1 to F5: CSI [ A to E.
  if (s.size() < 4) return stale ? 3 : 0;
  const char f = s[3];
  if (f >= 'A' && f <= 'E')
    key(NamedKey(kF1Key + f - 'A', altBit));
  else if (uint8_t(f) < 0x20 || uint8_t(f) > 0x7E)
    return 3;
  return 4;
}

size_t InputDecoder::decodeSs3(std::string_view s, bool stale, bool alt) {
  const uint8_t altBit = alt ? kAlt : 0;
  KeyEvent k;
  if (s.size() < 3) {
    if (!stale) return 0;
    CharKey('O', kAlt, &k);
    key(k);
    return 2;
  }
  // Some terminals put the modifier in: ESC O 5 D or ESC O 1;5 D.
  CsiParams p;
  const size_t used = ParseCsi(s, &p, SequenceForm::kSs3);
  if (!p.final) return used ? used : Unfinished(s, stale);
  const uint8_t f = uint8_t(p.final);
  const uint8_t mods = uint8_t(altBit | ModifierBits(p.count >= 2 ? p.get(1, 1) : p.get(0, 1)));
  if (int id = ArrowFor(char(f)); id >= 0) {
    key(NamedKey(id, mods));
  } else if (f >= 'P' && f <= 'S') {
    key(NamedKey(kF1Key + f - 'P', mods));
  } else if (f >= 'a' && f <= 'd') {  // rxvt: Ctrl with the arrows
    key(NamedKey(ArrowFor(char(f - 'a' + 'A')), uint8_t(altBit | kCtrl)));
  } else if (KeypadKey(char(f), &k)) {
    k.shift = mods;
    key(k);
  }
  return used;
}

size_t InputDecoder::decodeX10Mouse(std::string_view s, bool stale) {
  // CSI M and three bytes, each a value plus 32.
  if (s.size() < 6) return stale ? s.size() : 0;
  mouse(uint8_t(s[3]) - 32, uint8_t(s[4]) - 32, uint8_t(s[5]) - 32, kLegacy);
  return 6;
}

size_t InputDecoder::decodeText(std::string_view s, bool stale, bool alt) {
  const uint8_t altBit = alt ? kAlt : 0;
  const uint8_t b = uint8_t(s[0]);
  KeyEvent k;
  if (b < 0x80) {
    if (CharKey(b, altBit, &k)) key(k);
    return 1;
  }
  if (charset_ && !charset_->utf8()) {
    // One byte, one character of the 8-bit set, or its nearest form; as
    // with UTF-8, one the code page cannot hold gives no key but is refused.
    uint8_t code;
    if (charset_->toCp437(b, &code))
      key(KeyEvent{0, code, altBit});
    else
      refused();
    return 1;
  }
  const Utf8Char u = DecodeUtf8Char(s);
  if (u.kind == Utf8Char::kIncomplete) return stale ? s.size() : 0;
  if (u.kind == Utf8Char::kInvalid) return u.length;  // no character: dropped
  const char32_t cp = u.ch;
  const size_t len = u.length;
  if (CharKey(cp, altBit, &k))
    key(k);
  else if (uint8_t code; KeyCodeOf(cp, &code))
    key(KeyEvent{0, code, altBit});  // its nearest form: Á types A
  else
    refused();  // a character the code page cannot hold
  return len;
}

void InputDecoder::mouse(int code, int col, int row, MouseForm form) {
  if (code < 0 || (code & 128)) return;  // the extra buttons
  if (code & 64) {
    // The wheel: 64 up, 65 down, each a notch with no release; 66 and 67
    // (sideways) are no wheel the PC knows.
    if ((code & 3) < 2 && !(code & 32) && form != kSgrRelease) wheel(code & 1 ? 1 : -1, col, row);
    return;
  }
  static constexpr uint16_t kBits[4] = {kPrimaryButton, kMiddleButton, kSecondaryButton, 0};
  const uint16_t bit = kBits[code & 3];
  MouseReport r;
  if (code & 32) {
    // Motion: with a button it is a drag; without one no button is down.
    if (bit)
      held_ |= bit;
    else
      held_ = 0;
    r.kind = bit ? MouseReport::kDrag : MouseReport::kMove;
  } else if (form == kSgrRelease) {
    held_ = bit ? uint16_t(held_ & ~bit) : 0;
    r.kind = MouseReport::kRelease;
  } else if (form == kLegacy && !bit) {  // the older forms do not say which button went up
    held_ = 0;
    r.kind = MouseReport::kRelease;
  } else {
    held_ |= bit;
    r.kind = MouseReport::kPress;
  }
  if (col < 1 || row < 1) return;
  r.col = col;
  r.row = row;
  r.buttons = held_;
  InputEvent e;
  e.type = InputEvent::kMouse;
  e.mouse = r;
  events_.push_back(e);
}

}  // namespace platform
