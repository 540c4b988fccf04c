/*
 * Checks the packed picture format from both ends and the drawing of such pictures on the screen.
 * The codec tests feed hand-built bytes to the decoder and send cells through the encoder and
 * back, while the fixture tests draw an image and compare the changed cells with an expected list.
 * The last tests parse text art, encode it and demand the very bytes the program embeds, so art
 * and embedded bytes have to change together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/screen_images.h"
#include "support/headless.h"
#include "tools/art_file.h"
#include "ui/screen_image.h"
#include "ui/screen_image_codec.h"

using testing_support::Headless;
using Bytes = std::vector<uint8_t>;

namespace {

// An image with no table from its two streams.
Bytes Image(int row, int col, int width, int height, const Bytes& chars, const Bytes& attrs) {
  // The fifth byte is 0 because no attribute table follows, so the character stream starts at
  // offset 5 and the attribute stream right behind it.
  Bytes b = {uint8_t(row), uint8_t(col), uint8_t(width), uint8_t(height), 0};
  b.insert(b.end(), chars.begin(), chars.end());
  b.insert(b.end(), attrs.begin(), attrs.end());
  return b;
}

// A stream: method, little-endian payload length, payload.
Bytes Stream(uint8_t method, const Bytes& payload) {
  // A 20-byte payload gets the length bytes 20, 0. Two bytes reach 65535; a longer payload would
  // be given a wrong length.
  Bytes b = {method, uint8_t(payload.size() & 0xFF), uint8_t(payload.size() >> 8)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

struct ScreenImage : ::testing::Test {
  void SetUp() override {
    h.initToolkit();
    h.machine.screen.clear(0x07);
  }
  // Cells that differ from the blank screen, as (row, col) 1-based.
  std::vector<std::pair<int, int>> written() const {
    // Collected row by row from the top left, the order in which the tests build their expected
    // lists. A blank drawn in 0x07 would go unnoticed.
    std::vector<std::pair<int, int>> cells;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        if (h.ch(r, c) != ' ' || h.attr(r, c) != 0x07) cells.push_back({r, c});
    return cells;
  }
  Headless h;
};

}  // namespace

TEST(ScreenImageCodec, StreamExamplesUnpack) {
  // 80 blanks then 80 double lines, with the one-byte marker 0.
  Bytes chars(160), attrs(80);
  // The payload opens with the marker bytes 0, 0; then 0, 80, 32 and 0, 80, 205 are each marker,
  // count, value. The 11 bytes used are 3 of header and 8 of payload.
  ASSERT_EQ(ui::DecodeStream(Stream(2, {0, 0, 0, 80, 32, 0, 80, 205}), chars.data(), 1, 160), 11u);
  EXPECT_EQ(chars, [] {
    Bytes e(160, 32);
    std::fill(e.begin() + 80, e.end(), 205);
    return e;
  }());
  // High-bit run 151, 80: 80 cells of 23.
  ASSERT_TRUE(ui::DecodeStream(Stream(1, {151, 80}), attrs.data(), 1, 80));
  // 151 has the high bit set, so 151 - 128 = 23 is the value and the next byte, 80, its count.
  EXPECT_EQ(attrs, Bytes(80, 23));
}

TEST(ScreenImageCodec, EveryMethodAndMarkerForm) {
  // Methods 2 and 3 both open with two marker bytes, but method 2 looks for the first alone: after
  // 0xFF, 0 the bytes 1, 0xFF, 3, 0xFF give a literal 1 and three cells of 0xFF. Method 3 needs
  // the pair, so 0xAA, 0xBB starts a run while the 0xAA before 1 is a plain cell.
  struct Case {
    const char* what;
    Bytes stream;
    Bytes cells;
  } cases[] = {
      {"plain", Stream(0, {7, 8, 9}), {7, 8, 9}},
      {"high-bit literals and run", Stream(1, {5, 130, 3, 6}), {5, 2, 2, 2, 6}},
      {"high-bit run of 0 adds no cell", Stream(1, {5, 140, 0, 6}), {5, 6}},
      {"marker run of 0 adds no cell", Stream(2, {0, 0, 4, 0, 0, 65, 9}), {4, 9}},
      {"one-byte marker 0xFF", Stream(2, {0xFF, 0, 1, 0xFF, 3, 0xFF}), {1, 0xFF, 0xFF, 0xFF}},
      {"two-byte marker", Stream(3, {0xAA, 0xBB, 0xAA, 0xBB, 2, 7, 0xAA, 1}), {7, 7, 0xAA, 1}},
  };
  for (const Case& c : cases) {
    // No case expects 0xEE, so a cell the decoder leaves out shows up in the comparison.
    Bytes out(c.cells.size(), 0xEE);
    auto used = ui::DecodeStream(c.stream, out.data(), 1, int(c.cells.size()));
    ASSERT_TRUE(used) << c.what;
    EXPECT_EQ(*used, c.stream.size()) << c.what;
    EXPECT_EQ(out, c.cells) << c.what;
  }
}

TEST(ScreenImageCodec, MalformedStreamsAreRefused) {
  // The first case is spelled out because Stream() stores the true length; it promises 5 bytes and
  // brings 2. The last wants no cells at all and still fails, for want of the second marker byte.
  struct Case {
    const char* what;
    Bytes stream;
    int cells;
  } cases[] = {
      {"payload longer than the bytes", {1, 5, 0, 1, 2}, 2},
      {"high-bit run without its count", Stream(1, {1, 130}), 3},
      {"marker run cut short", Stream(2, {0, 0, 0, 5}), 5},
      {"too few values", Stream(0, {1, 2}), 3},
      {"a run past the cells", Stream(1, {150, 200}), 100},
      {"marker without its second byte", Stream(2, {0}), 0},
  };
  for (const Case& c : cases) {
    // Larger than the longest run in the cases, 200, so even a run that overshoots its 100 cells
    // would land inside the vector.
    Bytes out(256);
    EXPECT_FALSE(ui::DecodeStream(c.stream, out.data(), 1, c.cells)) << c.what;
  }
}

TEST(ScreenImageCodec, AttributeTableEntriesReplaceValues) {
  // A fifth byte of 1 announces 20 table bytes between header and streams. Entries count from 1:
  // attribute 1 becomes 101 and 20 becomes 120.
  Bytes image = {1, 1, 3, 1, 1};
  for (int k = 1; k <= 20; ++k) image.push_back(uint8_t(100 + k));
  Bytes chars = Stream(0, {65, 66, 67}), attrs = Stream(0, {1, 20, 30});
  image.insert(image.end(), chars.begin(), chars.end());
  image.insert(image.end(), attrs.begin(), attrs.end());
  auto d = ui::DecodeScreenImage(image);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->attrs, (Bytes{101, 120, 30}));  // 30 names no entry and stays
  // Only a pointer goes in, so the size must come from the bytes themselves: 5 header + 20 table +
  // 6 + 6 for the streams = 37.
  EXPECT_EQ(ui::StoredImageSize(image.data()), image.size());
}

TEST(ScreenImageCodec, EncoderRoundTripsAndRefusesWhatTheFormatCannotCarry) {
  ui::DecodedImage img{2, 3, 7, 3, {}, {}};
  for (int i = 0; i < 21; ++i) {
    img.chars.push_back(uint8_t(i < 12 ? 205 : i == 12 ? 32 : 1 + i));
    img.attrs.push_back(uint8_t(i < 5 ? 23 : 127 - i));
  }
  Bytes bytes;
  std::string error;
  ASSERT_TRUE(ui::EncodeScreenImage(img, &bytes, &error)) << error;
  EXPECT_EQ(bytes[5], 2);  // characters: marker runs
  // Offset 5 holds the method and 6 to 7 the length, so 8 is the first payload byte: the marker,
  // here 0.
  EXPECT_EQ(bytes[6 + 2], 0);
  auto back = ui::DecodeScreenImage(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->chars, img.chars);
  EXPECT_EQ(back->attrs, img.attrs);
  EXPECT_EQ(back->row, 2);
  EXPECT_EQ(back->col, 3);

  ui::DecodedImage bad = img;
  bad.attrs[4] = 0x8F;  // blinking: beyond high-bit runs
  EXPECT_FALSE(ui::EncodeScreenImage(bad, &bytes, &error));
  // Start again from the good image, or the blinking attribute would cause the refusal and hide
  // what is tested next.
  bad = img;
  // Character 0 equals the marker, so as a literal it would read as the start of a run.
  bad.chars[20] = 0;
  EXPECT_FALSE(ui::EncodeScreenImage(bad, &bytes, &error));
  // A 300-cell run is split at 255.
  ui::DecodedImage wide{1, 1, 150, 2, Bytes(300, 196), Bytes(300, 23)};
  ASSERT_TRUE(ui::EncodeScreenImage(wide, &bytes, &error)) << error;
  // A count is one byte, so 300 cells need two runs, 255 + 45, which must decode to one unbroken
  // stretch.
  EXPECT_EQ(ui::DecodeScreenImage(bytes)->chars, wide.chars);
}

TEST_F(ScreenImage, WritesItsRectangleAtTheGivenOrDefaultPlace) {
  Bytes chars(20, 'x'), attrs(20, 0x1F);
  const Bytes image = Image(9, 11, 10, 2, Stream(0, chars), Stream(0, attrs));
  // A row or column of 0 takes the image's own value, each by itself: 3, 0 draws at row 3 and the
  // stored column 11.
  struct Case {
    int16_t row, col;
    int top, left;
  } cases[] = {{5, 7, 5, 7}, {0, 0, 9, 11}, {3, 0, 3, 11}, {0, 4, 9, 4}};
  for (const Case& c : cases) {
    h.machine.screen.clear(0x07);
    ui::ShowScreenImage(h.tk(), image, c.row, c.col);
    std::vector<std::pair<int, int>> expect;
    for (int r = c.top; r < c.top + 2; ++r)
      for (int col = c.left; col < c.left + 10; ++col) expect.push_back({r, col});
    EXPECT_EQ(written(), expect) << c.row << "," << c.col;
    EXPECT_EQ(h.attr(c.top, c.left), 0x1F);
  }
}

TEST_F(ScreenImage, MalformedImagesWriteNothingAndNothingGoesPastTheTarget) {
  // Two cells but a single attribute: the characters alone would decode, yet none of them may
  // reach the screen.
  ui::ShowScreenImage(h.tk(), Image(1, 1, 2, 1, Stream(0, {65, 66}), Stream(0, {7})), 0, 0);
  EXPECT_TRUE(written().empty());
  ui::ShowScreenImage(h.tk(), Bytes{1, 1, 90, 90, 0}, 0, 0);  // 8100 cells
  EXPECT_TRUE(written().empty());
  // The last cell of the screen is written, the one after it is not.
  ui::ShowScreenImage(h.tk(), Image(25, 80, 2, 1, Stream(0, {65, 66}), Stream(0, {9, 9})), 0, 0);
  EXPECT_EQ(written(), (std::vector<std::pair<int, int>>{{25, 80}}));
}

TEST_F(ScreenImage, DrawTargetBufferTakesTheCellsUntilTheScreenIsSetAgain) {
  // The target set below is a bare pointer without a length, so the buffer is made as large as the
  // screen memory.
  Bytes buffer(h.machine.screen.memorySize(), 0);
  const Bytes image = Image(2, 3, 1, 1, Stream(0, {'Q'}), Stream(0, {0x4E}));
  ui::SetDrawTarget(h.tk(), buffer.data());
  ui::ShowScreenImage(h.tk(), image, 0, 0);
  EXPECT_TRUE(written().empty());
  // Row 2, column 3 is cell 1 * 80 + 2 = 82, so its character is byte 164 and its attribute byte
  // 165.
  EXPECT_EQ(buffer[(1 * 80 + 2) * 2], 'Q');
  EXPECT_EQ(buffer[(1 * 80 + 2) * 2 + 1], 0x4E);
  Bytes small(10, 0);  // a buffer smaller than the place: not written
  ui::SetDrawTarget(h.tk(), std::span<uint8_t>(small));
  ui::ShowScreenImage(h.tk(), image, 0, 0);
  EXPECT_EQ(small, Bytes(10, 0));
  // A null target sends drawing back to the screen; until then images keep going to the buffer set
  // last.
  ui::SetDrawTarget(h.tk(), nullptr);
  ui::ShowScreenImage(h.tk(), image, 0, 0);
  EXPECT_EQ(h.ch(2, 3), 'Q');
}

// The pictures in app/images are what the program embeds, cell for cell.
TEST(ProgramImages, ArtFilesEncodeToTheEmbeddedBytes) {
  struct Case {
    const char* art;
    std::span<const uint8_t> embedded;
  } cases[] = {{"main_screen.art", app::MainScreenImageBytes()},
               {"title.art", app::TitleImageBytes()}};
  for (const Case& c : cases) {
    std::string text =
        testing_support::ReadFile(std::string(ORLX_SOURCE_DIR) + "/app/images/" + c.art);
    ui::DecodedImage art;
    std::string error;
    ASSERT_TRUE(tools::ParseArt(text, &art, &error)) << c.art << ": " << error;
    EXPECT_EQ(art.width * art.height, 2000) << c.art;
    Bytes encoded;
    ASSERT_TRUE(ui::EncodeScreenImage(art, &encoded, &error)) << error;
    EXPECT_EQ(Bytes(c.embedded.begin(), c.embedded.end()), encoded) << c.art;
    auto decoded = ui::DecodeScreenImage(c.embedded);
    ASSERT_TRUE(decoded) << c.art;
    EXPECT_EQ(decoded->chars, art.chars) << c.art;
    EXPECT_EQ(decoded->attrs, art.attrs) << c.art;
    EXPECT_EQ(decoded->row, 1);
    EXPECT_EQ(decoded->col, 1);
    EXPECT_EQ(ui::StoredImageSize(c.embedded.data()), c.embedded.size());
    // The encoder refuses character 0, and the transitions of ui/opener.h treat zeros in their
    // buffer as parts not to copy, so a full picture holds none.
    for (size_t i = 0; i < 2000; ++i)
      ASSERT_TRUE(decoded->chars[i] != 0 && decoded->attrs[i] != 0) << c.art << " cell " << i;
  }
}

TEST(ProgramImages, ArtFileMistakesAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"size 2 1\nlegend\n  a 7 x\nchars\n|ab|\ncolours\n|aa|\n", ""},
      {"size 2 1\nlegend\n  a 7 x\nchars\n|abc|\ncolours\n|aa|\n", "line 5: a row is 2 cells"},
      {"size 2 1\nlegend\n  a 7 x\nchars\n|ab|\ncolours\n|ab|\n", "line 7: column 2 has no legend"},
      {"size 1 1\nlegend\n  a 7 x\nchars\n|\xe2\x82\xac|\ncolours\n|a|\n",
       "line 5: column 1 has no code page 437"},
      {"size 2 2\nlegend\n  a 7 x\nchars\n|ab|", "line 6: the picture has too few rows"},
  };
  for (const Case& c : cases) {
    ui::DecodedImage img;
    std::string error;
    bool ok = tools::ParseArt(c.text, &img, &error);
    EXPECT_EQ(ok, std::string(c.error).empty()) << c.text;
    // Only the start of the message is compared. An empty expectation matches any message, so for
    // the good case the check of ok above decides.
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
  }
  ui::DecodedImage img;
  std::string error;
  ASSERT_TRUE(tools::ParseArt("size 2 1\nlegend\n  a 7 x\n  b 30 y\nchars\n|═x|\ncolours\n|ab|\n",
                              &img, &error));
  EXPECT_EQ(img.chars, (Bytes{205, 'x'}));
  // Legend numbers are decimal: "b 30" gives 30, not 0x30.
  EXPECT_EQ(img.attrs, (Bytes{7, 30}));
}
