/*
 * Builds a table of 256 texts, from which put() alternately copies a run of unchanged bytes and
 * looks up one changed byte.
 */
#include "platform/byte_texts.h"

#include <algorithm>
#include <cstring>

#include "platform/text_parts.h"

namespace platform {

ByteTextTable::ByteTextTable(const std::function<std::string(char)>& textOf) {
  for (int c = 0; c < 256; ++c) {
    const char byte = char(c);
    std::string& text = texts_[size_t(c)];
    text = textOf(byte);
    same_[size_t(c)] = text.size() == 1 && text[0] == byte;
    longest_ = std::max(longest_, text.size());
  }
  for (int c = 0x20; c < 0x7F; ++c) asciiSame_ = asciiSame_ && same_[size_t(c)];
}

char* ByteTextTable::put(char* to, std::string_view bytes) const {
  for (size_t at = 0; at < bytes.size();) {
    // A head start only: the loop below extends the run over other unchanged bytes, so starting
    // from 0 gives the same output.
    size_t end = at + (asciiSame_ ? PrintableAsciiRun(bytes.substr(at)) : 0);
    while (end < bytes.size() && same_[uint8_t(bytes[end])]) ++end;
    std::memcpy(to, bytes.data() + at, end - at);
    to += end - at;
    if (end < bytes.size()) {
      // The step past the changed byte makes the next run start after it.
      const std::string& text = texts_[uint8_t(bytes[end++])];
      std::memcpy(to, text.data(), text.size());
      to += text.size();
    }
    at = end;
  }
  return to;
}

}  // namespace platform
