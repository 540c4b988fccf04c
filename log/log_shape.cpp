/*
 * Judges a stream of bytes by the day code at the start of each 66-byte record, then words the
 * refusal from the counts. Pieces may split anywhere, so the offset, a pending low byte and the
 * text flag carry over from one piece to the next.
 */
#include "log/log_shape.h"

#include "log/log_record.h"

namespace logbook {

namespace {

bool IsTextByte(uint8_t b) {
  return b >= 0x20 || b == '\t' || b == '\n' || b == '\r' || b == '\f';
}

}  // namespace

void LogShape::judge(uint8_t low, uint8_t high) {
  ++judged_;
  // A negative code has a nonzero high byte, so it counts here too.
  if (high != 0 || low > kDaily) ++impossible_;
}

void LogShape::add(std::string_view piece) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(piece.data());
  const size_t n = piece.size();
  // The pending-byte case below reads bytes[0], so an empty piece must stop here.
  if (n == 0) return;
  for (size_t i = 0; text_ && at_ + int64_t(i) < kTextSample && i < n; ++i)
    text_ = IsTextByte(bytes[i]);
  // Where the next record starts in this piece: after 100 bytes, 100 % 66 is 34, so i is 32.
  size_t i = size_t((kRecordSize - at_ % kRecordSize) % kRecordSize);
  if (lowByte_ >= 0) {
    // The last piece ended between the two bytes of a day code: i is 65.
    judge(uint8_t(lowByte_), bytes[0]);
    lowByte_ = -1;
  }
  for (; i < n; i += kRecordSize) {
    if (i + 1 < n)
      judge(bytes[i], bytes[i + 1]);
    else
      lowByte_ = bytes[i];
  }
  at_ += int64_t(n);
}

std::string NotALogSubject(const std::string& path) {
  return path + " is not a log of ORLX";
}

std::string NotALogReason(const LogShape& shape) {
  std::string why;
  if (shape.text())
    why = "it is text";
  else if (shape.judged() == 1)
    why = "its one record has a day code outside 0 to 10";
  else
    why = std::to_string(shape.impossible()) + " of its " + std::to_string(shape.judged()) +
          " records have a day code outside 0 to 10";
  return why + "; it is left as it is (move it away to start a new log)";
}

std::string NotALogLine(const std::string& path, const LogShape& shape) {
  return NotALogSubject(path) + ": " + NotALogReason(shape);
}

}  // namespace logbook
