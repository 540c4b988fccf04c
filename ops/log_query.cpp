#include "ops/log_query.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/array_key.h"
#include "ops/frequencies.h"
#include "ops/track_mode.h"
#include "platform/text_parts.h"

namespace ops {

namespace {

constexpr int16_t kSlotKeyLength = 3;

// The fold of every code page 437 byte.
constexpr std::array<uint8_t, 256> MakeFoldTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = uint8_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  struct Letter {
    uint8_t code;
    char base;
  };
  constexpr Letter kAccented[] = {
      {0x80, 'c'}, {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
      {0x87, 'c'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'},
      {0x8E, 'a'}, {0x8F, 'a'}, {0x90, 'e'}, {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'},
      {0x97, 'u'}, {0x98, 'y'}, {0x99, 'o'}, {0x9A, 'u'}, {0xA0, 'a'}, {0xA1, 'i'}, {0xA2, 'o'},
      {0xA3, 'u'}, {0xA4, 'n'}, {0xA5, 'n'},
  };
  for (const Letter& l : kAccented) t[l.code] = uint8_t(l.base);
  t[0x92] = 0x91;  // Æ, æ
  return t;
}
constexpr std::array<uint8_t, 256> kFold = MakeFoldTable();

// How often a folded byte stands in station names, roughly: the blank
// pads every field, digits and some letters are in most names.
size_t Commonness(char c) {
  if (c == ' ') return 64;
  if (c >= '0' && c <= '9') return 8;
  if (std::strchr("aeinorst-", c) && c != 0) return 4;
  return 1;
}

const uint8_t* Bytes(const logbook::LogRecord& r) {
  return reinterpret_cast<const uint8_t*>(&r);
}

}  // namespace

SearchKey SlotSearchKey(std::string_view slot) {
  SearchKey k = EmptySearchKey();
  std::memcpy(k.key.time, slot.data(), std::min(slot.size(), sizeof k.key.time));
  k.position = int16_t(offsetof(logbook::LogRecord, time) + 1);
  k.length = kSlotKeyLength;
  k.kind = logbook::kKeyText;
  return k;
}

bool InSlot(const logbook::LogRecord& r, const SearchKey& slotKey) {
  // The key as the store's scan reads it from the UiBlock, with letters
  // folded (caseSensitive 0).
  const logbook::ArrayKey key{uint16_t(slotKey.position - 1), uint16_t(slotKey.length),
                              slotKey.kind, true};
  return logbook::CompareKeys(key, Bytes(r), Bytes(slotKey.key)) == 0;
}

std::optional<std::string> SlotOfTime(std::string_view hhmm) {
  if (hhmm.size() != 4 ||
      !std::all_of(hhmm.begin(), hhmm.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int hour = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  if (hour > 23 || hhmm[2] > '5') return std::nullopt;
  return std::string(hhmm.substr(0, 3)) + "0";
}

int16_t WeekdayOfName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"sunday",   "monday", "tuesday", "wednesday",
                                                "thursday", "friday", "saturday"};
  const std::string small = platform::AsciiLower(name);
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (small == kNames[i] || (small.size() == 3 && kNames[i].substr(0, 3) == small))
      return int16_t(i + 1);
  return 0;
}

std::string FoldedText(std::string_view cp437) {
  std::string out(cp437);
  for (char& c : out) c = char(kFold[uint8_t(c)]);
  return out;
}

bool FoldedHolds(std::string_view cp437, std::string_view folded) {
  // Folded byte by byte where it is compared: each place the text could
  // start at, then the rest of it there.
  if (folded.empty()) return true;
  if (folded.size() > cp437.size()) return false;
  const uint8_t first = uint8_t(folded[0]);
  const size_t last = cp437.size() - folded.size();
  for (size_t at = 0; at <= last; ++at) {
    if (kFold[uint8_t(cp437[at])] != first) continue;
    size_t k = 1;
    while (k < folded.size() && kFold[uint8_t(cp437[at + k])] == uint8_t(folded[k])) ++k;
    if (k == folded.size()) return true;
  }
  return false;
}

bool StationHolds(const logbook::LogRecord& r, std::string_view folded) {
  return FoldedHolds(std::string_view(r.station, sizeof r.station), folded);
}

bool Matches(const logbook::LogRecord& r, const LogFilter& f) {
  if (f.slot && !(InSlot(r, *f.slot) && DayMatches(r.day, f.day))) return false;
  if (f.station && !StationHolds(r, *f.station)) return false;
  if (f.khz && !ListsFrequency(std::string_view(r.frequencies, sizeof r.frequencies), *f.khz))
    return false;
  if (f.khzWithin &&
      !ListsFrequencyWithin(std::string_view(r.frequencies, sizeof r.frequencies), *f.khzWithin))
    return false;
  return true;
}

std::optional<int> MinutesToEntryStart(const logbook::LogRecord& r, std::chrono::sys_days date,
                                       int minute, int withinMinutes, screen::Weekday onlyDay) {
  const std::string_view time(r.time, sizeof r.time);
  if (!SlotOfTime(time)) return std::nullopt;
  const int start =
      ((time[0] - '0') * 10 + (time[1] - '0')) * 60 + (time[2] - '0') * 10 + (time[3] - '0');
  constexpr int kDay = 24 * 60;
  for (int ahead = start - minute + (start < minute ? kDay : 0); ahead < withinMinutes;
       ahead += kDay) {
    const std::chrono::sys_days day = date + std::chrono::days((minute + ahead) / kDay);
    const screen::Weekday weekday(int16_t(std::chrono::weekday(day).c_encoding() + 1));
    if ((onlyDay == 0 || onlyDay == weekday) && DayMatches(r.day, weekday)) return ahead;
  }
  return std::nullopt;
}

CandidateScan::CandidateScan(const LogFilter& f) {
  if (f.station && !f.station->empty()) {
    by_ = By::kStation;
    station_ = *f.station;
    if (station_.size() > sizeof(logbook::LogRecord::station)) {
      by_ = By::kNone;
      return;
    }
    // The letter with the fewest scans and the fewest places to look at:
    // as few bytes folding to it as can be, and not the blank, a digit or
    // a letter that most station names hold.
    size_t best = 0;
    for (size_t k = 0; k < station_.size(); ++k) {
      std::string forms;
      for (int c = 0; c < 256; ++c)
        if (kFold[size_t(c)] == uint8_t(station_[k])) forms += char(c);
      const size_t cost = forms.size() * Commonness(station_[k]);
      if (k == 0 || cost < best) {
        best = cost;
        forms_ = forms;
        letter_ = k;
      }
    }
    if (forms_.empty()) by_ = By::kNone;
    return;
  }
  if (f.khz && *f.khz >= 0 && *f.khz < 1e15) {
    // A number of the field equal to khz has the whole part floor(khz), or
    // khz - 1 for a whole khz (9579.99999999999999999 reads as 9580); that
    // whole part without its leading zeros is in the number's digits.
    by_ = By::kFrequency;
    const double whole = std::floor(*f.khz);
    digits_.push_back(std::to_string(uint64_t(whole)));
    if (whole == *f.khz && whole >= 1) digits_.push_back(std::to_string(uint64_t(whole) - 1));
  }
}

const std::vector<uint8_t>& CandidateScan::mark(const char* records, size_t count) {
  marks_.assign(count, by_ == By::kEvery ? 1 : 0);
  if (by_ == By::kStation) markStation(records, count);
  if (by_ == By::kFrequency) markFrequency(records, count);
  return marks_;
}

void CandidateScan::markStation(const char* records, size_t count) {
  // Each byte that folds to the chosen letter, found with memchr, is a
  // place the text may start at; the text is compared folded there, as
  // StationHolds compares it, so only records that hold it are marked.
  constexpr size_t kRecord = sizeof(logbook::LogRecord);
  constexpr size_t kAt = offsetof(logbook::LogRecord, station);
  const size_t bytes = count * kRecord, last = kAt + sizeof(logbook::LogRecord::station);
  for (const char form : forms_) {
    const char* p = records;
    const char* end = records + bytes;
    while (p < end && (p = static_cast<const char*>(std::memchr(p, form, size_t(end - p))))) {
      const size_t at = size_t(p - records);
      ++p;
      if (at < letter_) continue;
      const size_t start = at - letter_, in = start % kRecord;
      if (in < kAt || in + station_.size() > last || marks_[start / kRecord]) continue;
      size_t k = 0;
      while (k < station_.size() && kFold[uint8_t(records[start + k])] == uint8_t(station_[k])) ++k;
      if (k == station_.size()) marks_[start / kRecord] = 1;
    }
  }
}

namespace {

// Calls found(at) for each place in the n bytes at p where text (two bytes
// or more) begins: its first two bytes looked for 16 places at a time where
// the processor compares 16 bytes at once, then the rest compared there.
template <class Found>
void EachPlaceOf(const char* p, size_t n, std::string_view text, Found found) {
  const size_t len = text.size();
  if (n < len) return;
  const char a = text[0], b = text[1];
  const auto tryAt = [&](size_t at) {
    if (at + len <= n && std::memcmp(p + at, text.data(), len) == 0) found(at);
  };
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i firsts = _mm_set1_epi8(a), seconds = _mm_set1_epi8(b);
  for (; i + 17 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
    unsigned both = unsigned(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(next, seconds))));
    for (; both != 0; both &= both - 1) tryAt(i + size_t(__builtin_ctz(both)));
  }
#endif
  for (; i + 1 < n; ++i)
    if (p[i] == a && p[i + 1] == b) tryAt(i);
}

}  // namespace

void CandidateScan::markFrequency(const char* records, size_t count) {
  constexpr size_t kRecord = sizeof(logbook::LogRecord);
  constexpr size_t kAt = offsetof(logbook::LogRecord, frequencies);
  const size_t bytes = count * kRecord;
  for (const std::string& d : digits_) {
    const auto markAt = [&](size_t at) {
      const size_t in = at % kRecord;
      if (in >= kAt && in + d.size() <= kRecord) marks_[at / kRecord] = 1;
    };
    if (d.size() == 1) {
      for (const char* p = records;
           (p = static_cast<const char*>(std::memchr(p, d[0], size_t(records + bytes - p)))); ++p)
        markAt(size_t(p - records));
    } else {
      EachPlaceOf(records, bytes, d, markAt);
    }
  }
}

}  // namespace ops
