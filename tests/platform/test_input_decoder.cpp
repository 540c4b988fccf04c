#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/headless_host.h"
#include "platform/input_decoder.h"

namespace platform {
namespace {

constexpr uint8_t S = kLeftShift, C = kCtrl, A = kAlt;

std::string Show(const KeyEvent& k) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "scan=%02X ch=%02X shift=%X", k.scan, k.ch, k.shift);
  return buf;
}

std::string Show(const MouseReport& r) {
  static const char* kKinds[] = {"press", "release", "drag", "move", "wheel"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d,%d buttons=%u", kKinds[r.kind], r.col, r.row, r.buttons);
  if (r.kind == MouseReport::kWheel)
    std::snprintf(buf, sizeof buf, "wheel %+d %d,%d buttons=%u", r.wheel, r.col, r.row, r.buttons);
  return buf;
}

// Everything the decoder gave, keys and mouse reports alike, as text.
std::vector<std::string> Drain(InputDecoder& d) {
  std::vector<std::string> out;
  InputEvent e;
  while (d.next(&e))
    out.push_back(e.type == InputEvent::kKey     ? Show(e.key)
                  : e.type == InputEvent::kMouse ? Show(e.mouse)
                                                 : "refused");
  return out;
}

// Feeds the bytes in one piece, then lets any waiting Esc time out.
std::vector<std::string> Decode(const std::string& bytes) {
  InputDecoder d;
  d.feed(bytes, 1000);
  d.flush(2000);
  return Drain(d);
}

std::vector<std::string> Keys(std::initializer_list<KeyEvent> keys) {
  std::vector<std::string> out;
  for (const KeyEvent& k : keys) out.push_back(Show(k));
  return out;
}

// A character the code page lacks types its nearest form when that is one
// character (Ø types O, as Alt+keypad would); one whose form is longer (€
// "EUR") or that has none gives no key but a refusal (the terminal host
// beeps for it where a field is edited), in UTF-8 and in an 8-bit set alike.
TEST(InputDecoder, ACharacterTheCodePageLacksIsRefused) {
  const std::string a = Show(KeyEvent{0x1E, 'a', 0}), e = Show(KeyEvent{0, 0x82, 0}),
                    o = Show(KeyEvent{0, 'O', 0});
  struct Case {
    const char* set;  // nullptr: UTF-8
    std::string bytes;
    std::vector<std::string> events;
  } cases[] = {
      {nullptr, "\xE2\x82\xAC", {"refused"}},  // the euro sign: "EUR" is not one cell
      {nullptr, "\xE2\x98\x83", {"refused"}},  // a snowman: no form at all
      {nullptr, "\xC3\x98", {o}},              // a capital O with stroke
      {nullptr, "a\xE2\x82\xAC\xC3\x98\xC3\xA9", {a, "refused", o, e}},
      {nullptr, "\xC3", {}},          // cut off: nothing was typed
      {nullptr, "\xED\xA0\x80", {}},  // no character (a surrogate)
      {"ISO-8859-1", "\xD8", {o}},
      {"ISO-8859-1", "\xA4", {"refused"}},   // the currency sign: no form
      {"ISO-8859-15", "\xA4", {"refused"}},  // the euro sign
      {"ISO-8859-1", "a\xD8\xE9", {a, o, e}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.set ? c.set : "UTF-8") + " " + c.bytes);
    const Charset cs = c.set ? Charset::EightBit(c.set) : Charset();
    InputDecoder d;
    d.setCharset(&cs);
    d.feed(c.bytes, 1000);
    d.flush(2000);
    EXPECT_EQ(Drain(d), c.events);
  }
}

struct KeyCase {
  const char* bytes;
  KeyEvent key;
};

// One key per byte sequence, in the forms xterm, tmux, VT220, rxvt and the
// Linux console send.
const KeyCase kKeyCases[] = {
    // Characters and the keys that send them.
    {"a", {0x1E, 'a', 0}},
    {"A", {0x1E, 'A', 0}},
    {"1", {0x02, '1', 0}},
    {"/", {0x35, '/', 0}},
    {" ", {0x39, ' ', 0}},
    {"\r", {0x1C, 13, 0}},
    {"\n", {0x1C, 13, 0}},
    {"\x7f", {0x0E, 8, 0}},
    {"\x08", {0x0E, 8, 0}},
    {"\t", {0x0F, 9, 0}},
    {"\x1b", {0x01, 27, 0}},
    {"\x03", {0x2E, 3, C}},
    {"\x01", {0x1E, 1, C}},
    {"\x1a", {0x2C, 26, C}},
    {"\x1d", {0x1B, 0x1D, C}},
    // Characters outside ASCII become their code page 437 byte.
    {"\xc3\xa9", {0, 0x82, 0}},      // é
    {"\xc3\x85", {0, 0x8F, 0}},      // Å
    {"\xc3\xb6", {0, 0x94, 0}},      // ö
    {"\xe2\x96\x91", {0, 0xB0, 0}},  // ░
    // Function keys.
    {"\x1bOP", {59, 0, 0}},
    {"\x1bOS", {62, 0, 0}},
    {"\x1b[11~", {59, 0, 0}},
    {"\x1b[15~", {63, 0, 0}},
    {"\x1b[17~", {64, 0, 0}},
    {"\x1b[19~", {66, 0, 0}},
    {"\x1b[21~", {68, 0, 0}},
    {"\x1b[[A", {59, 0, 0}},
    {"\x1b[[E", {63, 0, 0}},
    {"\x1b[1;2P", {0x54, 0, S}},
    {"\x1b[19;2~", {0x5B, 0, S}},
    {"\x1b[19;5~", {0x65, 0, C}},
    {"\x1b[19;3~", {0x6F, 0, A}},
    {"\x1bO2R", {0x56, 0, S}},
    // Cursor keys, normal and application mode.
    {"\x1b[A", {0x48, 0, 0}},
    {"\x1b[B", {0x50, 0, 0}},
    {"\x1b[C", {0x4D, 0, 0}},
    {"\x1b[D", {0x4B, 0, 0}},
    {"\x1bOA", {0x48, 0, 0}},
    {"\x1bOD", {0x4B, 0, 0}},
    {"\x1b[H", {0x47, 0, 0}},
    {"\x1b[F", {0x4F, 0, 0}},
    {"\x1bOH", {0x47, 0, 0}},
    {"\x1bOF", {0x4F, 0, 0}},
    {"\x1b[1~", {0x47, 0, 0}},
    {"\x1b[7~", {0x47, 0, 0}},
    {"\x1b[4~", {0x4F, 0, 0}},
    {"\x1b[8~", {0x4F, 0, 0}},
    {"\x1b[2~", {0x52, 0, 0}},
    {"\x1b[3~", {0x53, 0, 0}},
    {"\x1b[5~", {0x49, 0, 0}},
    {"\x1b[6~", {0x51, 0, 0}},
    // With Ctrl.
    {"\x1b[1;5D", {0x73, 0, C}},
    {"\x1b[1;5C", {0x74, 0, C}},
    {"\x1b[1;5F", {0x75, 0, C}},
    {"\x1b[4;5~", {0x75, 0, C}},
    {"\x1bO5D", {0x73, 0, C}},
    {"\x1bOd", {0x73, 0, C}},
    {"\x1bOc", {0x74, 0, C}},
    // SS3 with parameters, as CSI has them: the modifier is the second one,
    // or the only one.
    {"\x1bO1;5D", {0x73, 0, C}},
    {"\x1bO;5C", {0x74, 0, C}},
    {"\x1bO1;5H", {0x77, 0, C}},
    {"\x1bO1;2P", {0x54, 0, S}},
    {"\x1bO1;3A", {0x98, 0, A}},
    {"\x1bO1;6D", {0x73, 0, S | C}},
    {"\x1bO1:2;5D", {0x73, 0, C}},  // a sub-parameter is skipped
    {"\x1b\x1bO1;5D", {0x9B, 0, A | C}},
    {"\x1b[8^", {0x75, 0, C}},
    {"\x1b[7^", {0x77, 0, C}},
    {"\x1b[99;5u", {0x2E, 3, C}},
    // With Shift.
    {"\x1b[1;2A", {0x48, 0, S}},
    {"\x1b[a", {0x48, 0, S}},
    {"\x1b[2$", {0x52, 0, S}},
    {"\x1b[Z", {0x0F, 0, S}},
    // With Alt, as a modifier parameter or an Esc in front.
    {"\x1b[1;3A", {0x98, 0, A}},
    {"\x1b\x1b[A", {0x98, 0, A}},
    {"\x1b\x1bOD", {0x9B, 0, A}},
    {"\x1b\x1b[3~", {0xA3, 0, A}},
    {"\x1bx", {0x2D, 0, A}},
    {"\x1b"
     "1",
     {120, 0, A}},
    {"\x1b"
     "0",
     {129, 0, A}},
    {"\x1b\r", {0x1C, 0, A}},
    // Keypad in application mode.
    {"\x1bOx", {0x48, '8', 0}},
    {"\x1bOM", {0x1C, 13, 0}},
};

TEST(InputDecoder, KeyTable) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(Decode(c.bytes), Keys({c.key}));
  }
}

TEST(InputDecoder, KeyTableFedByteByByte) {
  // Bytes of one key that arrive in separate reads, close together, still
  // make the one key, and nothing comes out before the last byte.
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    std::string bytes = c.bytes;
    InputDecoder d;
    uint64_t t = 1000;
    for (size_t i = 0; i < bytes.size(); ++i, t += 5) {
      d.feed(bytes.substr(i, 1), t);
      if (i + 1 < bytes.size()) {
        EXPECT_EQ(d.eventCount(), 0u) << "after byte " << i;
      }
    }
    d.flush(t + 1000);
    EXPECT_EQ(Drain(d), Keys({c.key}));
  }
}

TEST(InputDecoder, CompleteSequenceNeedsNoWait) {
  InputDecoder d;
  d.feed("\x1b[1;5D\x1bOP", 100);
  EXPECT_EQ(Drain(d), Keys({{0x73, 0, C}, {59, 0, 0}}));
  EXPECT_EQ(d.msUntilFlush(100), -1);
}

TEST(InputDecoder, LoneEscWaitsThenBecomesEsc) {
  InputDecoder d;
  d.feed("\x1b", 100);
  EXPECT_EQ(d.eventCount(), 0u);
  EXPECT_EQ(d.msUntilFlush(100), InputDecoder::kEscWaitMs);
  EXPECT_EQ(d.msUntilFlush(110), InputDecoder::kEscWaitMs - 10);
  d.flush(110);
  EXPECT_EQ(d.eventCount(), 0u);
  d.flush(100 + InputDecoder::kEscWaitMs);
  EXPECT_EQ(Drain(d), Keys({{0x01, 27, 0}}));
  EXPECT_EQ(d.msUntilFlush(200), -1);
}

TEST(InputDecoder, EscThenLetter) {
  // Close together: Alt with the letter.
  InputDecoder quick;
  quick.feed("\x1b", 100);
  quick.feed("x", 105);
  EXPECT_EQ(Drain(quick), Keys({{0x2D, 0, A}}));

  // The Esc waited its time before the letter came: two keys, even when no
  // flush came in between.
  InputDecoder slow;
  slow.feed("\x1b", 100);
  slow.feed("x", 300);
  EXPECT_EQ(Drain(slow), Keys({{0x01, 27, 0}, {0x2D, 'x', 0}}));
}

TEST(InputDecoder, RepeatedEscs) {
  EXPECT_EQ(Decode("\x1b\x1b"), Keys({{0x01, 27, 0}, {0x01, 27, 0}}));
  EXPECT_EQ(Decode("\x1b\x1b\x1b[A"), Keys({{0x01, 27, 0}, {0x98, 0, A}}));
  // Cut-off sequences left waiting: Esc [ and Esc O read as Alt keys.
  EXPECT_EQ(Decode("\x1b["), Keys({{0x1A, 0, A}}));
  EXPECT_EQ(Decode("\x1bO"), Keys({{0x18, 0, A}}));
}

TEST(InputDecoder, PastedBurstArrivesKeyByKey) {
  std::string text;
  std::vector<std::string> want;
  for (int i = 0; i < 300; ++i) {
    char c = char('a' + i % 26);
    text += c;
    want.push_back(Show(KeyEvent{ScanCodeForChar(uint8_t(c)), uint8_t(c), 0}));
    if (i % 40 == 39) {
      text += "\xc3\xa9\x1b[B\r";
      for (KeyEvent k : {KeyEvent{0, 0x82, 0}, KeyEvent{0x50, 0, 0}, KeyEvent{0x1C, 13, 0}})
        want.push_back(Show(k));
    }
  }
  EXPECT_EQ(Decode(text), want);
  // The same burst cut into reads at awkward places (inside UTF-8 and
  // inside sequences) gives the same keys.
  InputDecoder d;
  for (size_t i = 0; i < text.size(); i += 7) d.feed(text.substr(i, 7), 1000);
  d.flush(5000);
  EXPECT_EQ(Drain(d), want);
}

TEST(InputDecoder, SgrMouse) {
  EXPECT_EQ(Decode("\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;6m"),
            (std::vector<std::string>{"press 10,5 buttons=1", "drag 11,5 buttons=1",
                                      "release 11,6 buttons=0"}));
  // Secondary and middle buttons, two held at once; Ctrl with a click is
  // still the click.
  EXPECT_EQ(Decode("\x1b[<2;3;4M\x1b[<1;3;4M\x1b[<2;3;4m\x1b[<1;3;4m\x1b[<16;1;1M"),
            (std::vector<std::string>{"press 3,4 buttons=2", "press 3,4 buttons=6",
                                      "release 3,4 buttons=4", "release 3,4 buttons=0",
                                      "press 1,1 buttons=1"}));
  // Motion without a button is a move.
  EXPECT_EQ(Decode("\x1b[<35;7;8M"), (std::vector<std::string>{"move 7,8 buttons=0"}));
  // Positions beyond column 223, which the older form cannot carry.
  EXPECT_EQ(Decode("\x1b[<0;300;2M"), (std::vector<std::string>{"press 300,2 buttons=1"}));
}

std::string X10(int cb, int col, int row) {
  return std::string("\x1b[M") + char(32 + cb) + char(32 + col) + char(32 + row);
}

TEST(InputDecoder, X10Mouse) {
  EXPECT_EQ(Decode(X10(0, 10, 5) + X10(32, 12, 5) + X10(3, 12, 5) + X10(2, 200, 40) + X10(3, 1, 1)),
            (std::vector<std::string>{"press 10,5 buttons=1", "drag 12,5 buttons=1",
                                      "release 12,5 buttons=0", "press 200,40 buttons=2",
                                      "release 1,1 buttons=0"}));
  // Split inside the report.
  InputDecoder d;
  std::string r = X10(0, 4, 4);
  d.feed(r.substr(0, 4), 10);
  d.feed(r.substr(4), 12);
  EXPECT_EQ(Drain(d), std::vector<std::string>{"press 4,4 buttons=1"});
}

// The wheel: 64 is a notch up, 65 a notch down, in every form of report,
// with or without modifiers, keeping the buttons held. Sideways wheels,
// the buttons past the third and a release form of a wheel are no notch.
TEST(InputDecoder, WheelNotches) {
  struct Case {
    std::string bytes;
    std::vector<std::string> events;
  } cases[] = {
      {"\x1b[<64;10;5M", {"wheel -1 10,5 buttons=0"}},
      {"\x1b[<65;10;5M\x1b[<65;10;5M", {"wheel +1 10,5 buttons=0", "wheel +1 10,5 buttons=0"}},
      {"\x1b[<80;2;3M\x1b[<69;2;3M", {"wheel -1 2,3 buttons=0", "wheel +1 2,3 buttons=0"}},
      {"\x1b[<0;4;4M\x1b[<65;4;4M\x1b[<0;4;4m",
       {"press 4,4 buttons=1", "wheel +1 4,4 buttons=1", "release 4,4 buttons=0"}},
      {X10(64, 1, 1) + X10(65, 200, 40), {"wheel -1 1,1 buttons=0", "wheel +1 200,40 buttons=0"}},
      {"\x1b[96;7;8M\x1b[97;7;8M", {"wheel -1 7,8 buttons=0", "wheel +1 7,8 buttons=0"}},
      {"\x1b[<66;1;1M\x1b[<67;1;1M\x1b[<64;1;1m\x1b[<128;1;1M\x1b[<129;1;1M", {}},
      {"\x1b[<64;0;5M", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.bytes.substr(1);
}

TEST(InputDecoder, GarbageIsSwallowed) {
  // Each is followed by an 'a', which must come out alone.
  const char* garbage[] = {
      "\x1b[999;999;999X",  // unknown final byte
      "\x1b[?1;2c",         // a reply to a query
      "\x1b[12;40R",        // a cursor position report
      "\x1b[200~",          // paste bracket
      "\x1b[99~",           // unknown VT220 key number
      "\x1bOz",             // unknown SS3 key
      "\x1bO1;5z",          // unknown SS3 key with a modifier
      "\x1b[[Z",            // unknown console key
      "\x80\xbf\xff\xc0",   // stray bytes that are not UTF-8
      "\xe2\x82",           // UTF-8 cut off
      "\xed\xa0\x80",       // an encoded surrogate
  };
  for (const char* g : garbage) {
    SCOPED_TRACE(testing::PrintToString(std::string(g)));
    EXPECT_EQ(Decode(std::string(g) + "a"), Keys({{0x1E, 'a', 0}}));
  }
  // A control byte breaks a sequence off and counts as itself, in SS3 as
  // in CSI; so does a blank, which SS3 has no place for.
  EXPECT_EQ(Decode("\x1b[1;5\r"), Keys({{0x1C, 13, 0}}));
  EXPECT_EQ(Decode("\x1bO1;5\r"), Keys({{0x1C, 13, 0}}));
  EXPECT_EQ(Decode("\x1bO1 a"), Keys({{0x39, ' ', 0}, {0x1E, 'a', 0}}));
}

// A sequence too long to be a key is dropped by its first 256 bytes, so the
// keys do not depend on how the terminal's reads cut it.
TEST(InputDecoder, OverlongSequenceDecodesAlikeInAnyReads) {
  for (const std::string& lead : {std::string("\x1b["), std::string("\x1bO")}) {
    const std::string bytes = lead + std::string(300, '1') + "Ab";
    SCOPED_TRACE(testing::PrintToString(lead));
    const std::vector<std::string> whole = Decode(bytes);
    for (size_t read : {1, 7, 100, 255}) {
      InputDecoder d;
      for (size_t at = 0; at < bytes.size(); at += read) d.feed(bytes.substr(at, read), 1000);
      d.flush(2000);
      EXPECT_EQ(Drain(d), whole) << read;
    }
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole.back(), Show(KeyEvent{0x30, 'b', 0}));
  }
}

TEST(InputDecoder, RandomBytesNeverStickOrCrash) {
  std::mt19937 rng(437);
  InputDecoder d;
  uint64_t t = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string chunk(rng() % 12 + 1, '\0');
    for (char& c : chunk) c = char(rng() % 4 == 0 ? 0x1b : rng() % 256);
    d.feed(chunk, t += rng() % 40);
    InputEvent e;
    while (d.next(&e)) {
    }
  }
  // Whatever came before, once it has timed out, a key decodes cleanly.
  d.flush(t += 1000);
  InputEvent e;
  while (d.next(&e)) {
  }
  d.feed("\x1b[A", t + 1);
  EXPECT_EQ(Drain(d), Keys({{0x48, 0, 0}}));
}

}  // namespace
}  // namespace platform
