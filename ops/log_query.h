// The filters of the command-line queries, pure functions over log
// records: the slot and day rules that Track Mode lists by, the station
// text ignoring case and accents, and a frequency the entry lists. A query
// takes an entry when every filter it has holds.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_record.h"
#include "ops/frequencies.h"
#include "ops/search.h"
#include "screen/program_state.h"

namespace ops {

// The slot rule: an entry's time is in the slot "hhmm" when their first
// three characters are equal, as text (1435 is in the slot 1430). A slot
// is digits, so a blank time, or one with a blank among its first three
// characters, is in no slot. SlotSearchKey is the rule as the key of the
// store's scan (the slot in the key's time, compared over 3 characters);
// InSlot compares one record by that same key and the store's comparison.
SearchKey SlotSearchKey(std::string_view slot);
bool InSlot(const logbook::LogRecord& r, const SearchKey& slotKey);

// The slot of a time typed as "hhmm": four digits, the hour 00 to 23, the
// minute 00 to 59, cut down to a multiple of ten ("1435" gives "1430").
// Nothing when the text is not such a time.
std::optional<std::string> SlotOfTime(std::string_view hhmm);

// The day code (1 Sunday .. 7 Saturday) of an English day name, in any
// case, written out or in its first three letters ("monday", "Mon"); 0
// for anything else.
int16_t WeekdayOfName(std::string_view name);

// Code page 437 text folded for a search that ignores case and accents:
// A-Z become a-z, each accented letter of the code page becomes its base
// letter in small (Ç ç → c, É é è ê ë → e, Ñ ñ → n, Å å á à â ä → a, ...),
// Æ becomes æ. Every other byte stays as it is, "?" too.
std::string FoldedText(std::string_view cp437);

// Whether code page 437 text holds `folded` (text already FoldedText)
// anywhere, ignoring case and accents, with nothing copied. Empty text is
// held by every text.
bool FoldedHolds(std::string_view cp437, std::string_view folded);
// Whether the station field holds `folded` as FoldedHolds tells.
bool StationHolds(const logbook::LogRecord& r, std::string_view folded);

// What one query asks; an absent filter takes every entry.
struct LogFilter {
  std::optional<SearchKey> slot;       // SlotSearchKey of the slot
  screen::Weekday day;                 // with a slot: the UTC weekday, 1..7
  std::optional<std::string> station;  // folded
  std::optional<double> khz;
  std::optional<KhzRange> khzWithin;  // --tuned: a number within the range
};

// Whether the entry passes every filter: its time is in the slot and its
// day covers `day` (DayMatches, Track Mode's day table), its station holds
// the text, its frequency field lists the number (ListsFrequency) and one
// within the range (ListsFrequencyWithin).
bool Matches(const logbook::LogRecord& r, const LogFilter& f);

// When the entry next starts, in minutes from the UTC minute `minute` of
// `date` (0 .. withinMinutes - 1): its time "hhmm" (hour 00-23, minute
// 00-59; any other time never starts) on a UTC day its day code covers
// (DayMatches: Weekdays Monday to Friday, Weekends Saturday and Sunday,
// Daily every day); with onlyDay (1 Sunday .. 7 Saturday) on that day
// only, 0 any. A start at `minute` itself is 0. Nothing when it does not
// start within withinMinutes.
std::optional<int> MinutesToEntryStart(const logbook::LogRecord& r, std::chrono::sys_days date,
                                       int minute, int withinMinutes, screen::Weekday onlyDay);

// The records of a stretch of ORLX.LOG's bytes that may pass a filter,
// found by scanning the bytes the way grep does rather than record by
// record: memchr for each form of the station text's least common letter
// (every byte that folds to it), the text then compared folded there, so
// only records whose station holds it are marked; the digits a listed
// frequency must hold (those of its whole part, or of one less for a whole
// number), looked for 16 bytes at a time. Every record that passes is
// marked; a marked one may still fail, so Matches decides. A filter with
// neither, or a frequency of 10^15 kHz or more, marks every record; a
// station text longer than the field marks none.
class CandidateScan {
 public:
  explicit CandidateScan(const LogFilter& f);
  // Marks the `count` whole 66-byte records at `records`: the answer's
  // element n is nonzero when record n may pass. Valid until the next call.
  const std::vector<uint8_t>& mark(const char* records, size_t count);

 private:
  void markStation(const char* records, size_t count);
  void markFrequency(const char* records, size_t count);

  enum class By { kEvery, kNone, kStation, kFrequency } by_ = By::kEvery;
  std::string station_;              // the folded text
  size_t letter_ = 0;                // where in it its rarest letter stands
  std::string forms_;                // the bytes that fold to that letter
  std::vector<std::string> digits_;  // one of these is in a listed number
  std::vector<uint8_t> marks_;
};

}  // namespace ops
