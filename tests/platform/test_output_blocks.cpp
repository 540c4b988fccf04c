#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/output_blocks.h"

namespace platform {
namespace {

// What a stream has been given so far.
std::string Written(std::FILE* f) {
  std::fflush(f);
  const long end = std::ftell(f);
  std::string bytes(size_t(end), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fseek(f, 0, SEEK_END);
  return bytes;
}

// Pieces of many blocks' worth, one larger than a block among them, come
// out whole and in order, held or streamed; held, nothing goes out before
// write(); streamed, what is held stays within a block or the last piece.
TEST(OutputBlocks, EveryPieceComesOutInOrderHeldOrStreamed) {
  for (const bool streamed : {false, true}) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    OutputBlocks held;
    OutputBlocks streaming(f);
    OutputBlocks& out = streamed ? streaming : held;
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
      const std::string piece =
          i == 1500 ? std::string(200000, 'L')
                    : "piece " + std::to_string(i) + std::string(size_t(i % 90), '.') + '\n';
      char* to = out.room(piece.size() + 16);  // room for more than is written
      std::memcpy(to, piece.data(), piece.size());
      out.keep(to + piece.size());
      expected += piece;
      const size_t gone = Written(f).size();
      if (streamed)
        ASSERT_GE(gone + 64 * 1024 + 200000, expected.size()) << i;
      else
        ASSERT_EQ(gone, 0u) << i;
    }
    out.write(f);
    const std::string got = Written(f);
    EXPECT_EQ(got.size(), expected.size()) << (streamed ? "streamed" : "held");
    EXPECT_TRUE(got == expected) << (streamed ? "streamed" : "held");
    std::fclose(f);
  }
}

}  // namespace
}  // namespace platform
