// What each byte of a one-byte text (code page 437, Latin-1) gives in an
// output's character set, made once so that a text is put together by
// lookups instead of a conversion per piece.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

class ByteTextTable {
 public:
  // textOf(b): the text of byte b alone in the output's set, asked once
  // for each of the 256 bytes.
  explicit ByteTextTable(const std::function<std::string(char)>& textOf);
  const std::string& text(uint8_t b) const { return texts_[b]; }
  // Whether byte b's text is the byte itself.
  bool same(uint8_t b) const { return same_[b]; }
  // Whether every printable ASCII byte's text is the byte itself.
  bool asciiSame() const { return asciiSame_; }
  // The most bytes the text of one byte takes (1 or more).
  size_t longest() const { return longest_; }
  // Writes the text of the bytes at to, which has room for longest() bytes
  // for each of them; returns the end of what was written. Runs of bytes
  // that stay as they are are copied at once.
  char* put(char* to, std::string_view bytes) const;

 private:
  std::array<std::string, 256> texts_;
  std::array<bool, 256> same_{};
  bool asciiSame_ = true;
  size_t longest_ = 1;
};

}  // namespace platform
