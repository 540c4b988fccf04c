// Whether a file is plainly not a log of ORLX (a text or any other file put
// in ORLX.LOG's place), judged from its bytes alone, so that the start,
// every query of the log and the import refuse it alike and write nothing.
//
// A record's day code is 0 to 10: its two bytes are one of 0..10 and a
// zero. Text never has that (it has no zero bytes), random bytes seldom
// (11 in 65,536). So the file is not a log when more than half of its
// records have any other day code. Every record whose two day-code bytes
// lie in the file is judged: the partial last record, and stray bytes at
// the end when there are two or more. A log with a few damaged records, an
// empty file and a file of a single byte are logs; so is a log of two
// records one of which is damaged, while one of one damaged record is not.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace logbook {

class LogShape {
 public:
  // Takes the file's next bytes, in order from its start, in pieces of any
  // length (empty ones too).
  void add(std::string_view piece);
  // Whether the bytes added so far are plainly not a log.
  bool notALog() const { return 2 * impossible_ > judged_; }
  // The records judged, and those among them whose day code no log has.
  int64_t judged() const { return judged_; }
  int64_t impossible() const { return impossible_; }
  // Whether the file's first bytes (up to kTextSample of them) are all
  // text: printable characters of any 8-bit set, tabs and line ends.
  bool text() const { return text_ && at_ > 0; }

  static constexpr int64_t kTextSample = 4096;

 private:
  void judge(uint8_t low, uint8_t high);

  int64_t at_ = 0;  // bytes added
  int64_t judged_ = 0, impossible_ = 0;
  int lowByte_ = -1;  // a day code's first byte, when a piece ended after it
  bool text_ = true;
};

// What ORLX says of a file that is not a log, as "orlx: SUBJECT: REASON":
// the subject "ORLX.LOG is not a log of ORLX" (path as given), and the
// reason, "it is text" or "12 of its 20 records have a day code outside 0
// to 10", then "; it is left as it is (move it away to start a new log)".
std::string NotALogSubject(const std::string& path);
std::string NotALogReason(const LogShape& shape);
// The two as one line, without "orlx: " and the line end.
std::string NotALogLine(const std::string& path, const LogShape& shape);

}  // namespace logbook
