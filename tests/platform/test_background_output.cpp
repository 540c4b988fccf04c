// An answer written by a thread of its own: every piece out whole and in
// order, and the maker of the answer never held up by a reader of the
// stream that takes nothing until the answer is made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "platform/background_output.h"

namespace platform {
namespace {

TEST(BackgroundOutput, AReaderThatWaitsHoldsUpNothingAndGetsEveryPieceInOrder) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::FILE* out = ::fdopen(fds[1], "w");
  ASSERT_NE(out, nullptr);
  std::string expected;
  {
    BackgroundOutput answer(out);
    const auto make = [&] {
      // Many times what a pipe holds, a piece larger than a block among them.
      for (int i = 0; i < 40000; ++i) {
        const std::string piece =
            i == 20000 ? std::string(200000, 'L')
                       : "piece " + std::to_string(i) + std::string(size_t(i % 90), '.') + '\n';
        char* to = answer.room(piece.size() + 16);  // room for more than is written
        std::memcpy(to, piece.data(), piece.size());
        answer.keep(to + piece.size());
        expected += piece;
      }
    };
    // Made while nothing reads the pipe; a maker held up by it would wait
    // for ever, so a minute without its end fails (and the reader frees it).
    std::future<void> made = std::async(std::launch::async, make);
    EXPECT_EQ(made.wait_for(std::chrono::minutes(1)), std::future_status::ready)
        << "the maker of the answer waits for the stream";
    // The whole answer is made with nothing read yet: only now the reader.
    std::string got;
    std::thread reader([&] {
      char bytes[1 << 16];
      for (ssize_t n; (n = ::read(fds[0], bytes, sizeof bytes)) > 0;) got.append(bytes, size_t(n));
    });
    made.wait();
    EXPECT_TRUE(answer.finish());
    std::fclose(out);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

TEST(BackgroundOutput, AnAnswerOfOneBlockAndAFailedStreamAreSaid) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  BackgroundOutput small(f);
  char* to = small.room(5);
  std::memcpy(to, "short", 5);
  small.keep(to + 5);
  EXPECT_TRUE(small.finish());
  std::rewind(f);
  char back[8] = {};
  EXPECT_EQ(std::fread(back, 1, sizeof back, f), 5u);
  EXPECT_STREQ(back, "short");
  std::fclose(f);

  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  BackgroundOutput failing(full);
  for (int i = 0; i < 5000; ++i) {
    char* at = failing.room(100);
    std::memset(at, 'x', 100);
    failing.keep(at + 100);
  }
  EXPECT_FALSE(failing.finish());
  std::fclose(full);
}

}  // namespace
}  // namespace platform
