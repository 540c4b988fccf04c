/*
 * Parses the text form of a screen picture into a character layer and an attribute layer of equal
 * cell order. ParseArt resets the image and hands the text to a parser that walks the lines with
 * one shared index. A keyword line either sets a number pair or starts a block, and the block
 * reader moves that index on to the last line it used. The size has to come before either grid,
 * and the legend before the colours, because cells are checked and translated as they are read.
 */
#include "tools/art_file.h"

#include <map>
#include <sstream>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_parts.h"

namespace tools {

namespace {

// Decodes UTF-8; false on a malformed or cut-off sequence.
bool DecodeUtf8(std::string_view s, std::vector<char32_t>* out) {
  for (size_t i = 0; i < s.size();) {
    const platform::Utf8Char c = platform::DecodeUtf8Char(s.substr(i));
    if (c.kind != platform::Utf8Char::kChar) return false;
    out->push_back(c.ch);
    i += c.length;
  }
  return true;
}

class ArtParser {
 public:
  ArtParser(ui::DecodedImage* image, std::string* error) : image_(image), error_(error) {}

  bool parse(std::string_view text) {
    std::vector<std::string_view> lines = platform::Split(text, '\n');
    // Carriage returns go too, so CRLF files parse alike. Grid rows lose no cells, because their
    // closing bar stops the trim.
    for (std::string_view& l : lines) l = platform::TrimTrailingBlanks(l, " \t\r");
    for (line_ = 0; line_ < lines.size(); ++line_) {
      std::string_view l = lines[line_];
      size_t first = l.find_first_not_of(" \t");
      if (first == std::string_view::npos || l[first] == '#') continue;
      std::istringstream words{std::string(l)};
      std::string word;
      words >> word;
      if (word == "place") {
        if (!(words >> image_->row >> image_->col)) return fail("place needs a row and a column");
      } else if (word == "size") {
        if (!(words >> image_->width >> image_->height) || image_->width < 1 || image_->height < 1)
          return fail("size needs a width and a height");
      } else if (word == "legend") {
        if (!legend(lines)) return false;
      } else if (word == "chars") {
        if (!grid(lines, true)) return false;
        haveChars_ = true;
      } else if (word == "colours") {
        if (!grid(lines, false)) return false;
        haveColours_ = true;
      } else {
        return fail("unknown word \"" + word + "\"");
      }
    }
    // Checked only after the last line, so the two grids may come in either order.
    if (!haveChars_ || !haveColours_) return fail("the picture needs chars and colours");
    return true;
  }

 private:
  // Yields false so that callers can return it directly; the index counts from 0, the message from
  // 1.
  bool fail(const std::string& why) {
    *error_ = "line " + std::to_string(line_ + 1) + ": " + why;
    return false;
  }

  // Legend lines follow until the next keyword line (one not indented).
  bool legend(const std::vector<std::string_view>& lines) {
    // Stops before the first unindented or empty line, leaving it for the loop in parse, whose
    // increment then lands on it.
    while (line_ + 1 < lines.size() && !lines[line_ + 1].empty() &&
           (lines[line_ + 1][0] == ' ' || lines[line_ + 1][0] == '\t')) {
      ++line_;
      std::vector<char32_t> cps;
      std::string_view l = lines[line_];
      l.remove_prefix(l.find_first_not_of(" \t"));
      // A comment inside the legend, which means # cannot serve as a symbol.
      if (l[0] == '#') continue;
      size_t gap = l.find_first_of(" \t");
      if (gap == std::string_view::npos || !DecodeUtf8(l.substr(0, gap), &cps) || cps.size() != 1)
        return fail("a legend line is a symbol, an attribute and a note");
      std::istringstream rest{std::string(l.substr(gap))};
      // Read as an int because extracting into a uint8_t would take one character, not a number. A
      // repeated symbol keeps its last attribute.
      int attr = -1;
      if (!(rest >> attr) || attr < 0 || attr > 255) return fail("an attribute is 0 to 255");
      legend_[cps[0]] = uint8_t(attr);
    }
    return true;
  }

  bool grid(const std::vector<std::string_view>& lines, bool chars) {
    if (image_->width < 1) return fail("size must come before the picture");
    const size_t width = size_t(image_->width);
    std::vector<uint8_t>& cells = chars ? image_->chars : image_->attrs;
    cells.clear();
    for (int r = 0; r < image_->height; ++r) {
      ++line_;
      if (line_ >= lines.size()) return fail("the picture has too few rows");
      std::vector<char32_t> cps;
      if (!DecodeUtf8(lines[line_], &cps)) return fail("not UTF-8");
      // Counted in code points, not bytes: width 80 needs 82, with the cells at indexes 1 to 80.
      if (cps.size() != width + 2 || cps.front() != U'|' || cps.back() != U'|')
        return fail("a row is " + std::to_string(width) + " cells between two bars");
      for (size_t c = 1; c <= width; ++c) {
        uint8_t v = 0;
        if (chars && !platform::UnicodeToCp437(cps[c], &v))
          return fail("column " + std::to_string(c) + " has no code page 437 character");
        if (!chars) {
          auto it = legend_.find(cps[c]);
          if (it == legend_.end()) return fail("column " + std::to_string(c) + " has no legend");
          v = it->second;
        }
        // Cells are stored row by row, so with width 80 the first cell of the second row has index
        // 80.
        cells.push_back(v);
      }
    }
    return true;
  }

  ui::DecodedImage* image_;
  std::string* error_;
  size_t line_ = 0;
  std::map<char32_t, uint8_t> legend_;
  bool haveChars_ = false, haveColours_ = false;
};

}  // namespace

bool ParseArt(std::string_view text, ui::DecodedImage* image, std::string* error) {
  *image = ui::DecodedImage{};
  return ArtParser(image, error).parse(text);
}

}  // namespace tools
