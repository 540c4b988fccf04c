// Build tool: turns a screen picture drawn as text art into the stored
// image format and writes it as a C++ source that defines the bytes.
//
//   orlx_image_encoder <picture.art> <name> <out.cpp>
//
// The name main_screen defines app::MainScreenImage and
// app::MainScreenImageSize.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_parts.h"
#include "tools/art_file.h"
#include "ui/screen_image_codec.h"

namespace {

// main_screen -> MainScreenImage
std::string SymbolName(const std::string& name) {
  std::string out;
  bool upper = true;
  for (char c : name) {
    if (c == '_' || c == '-') {
      upper = true;
      continue;
    }
    out += upper ? platform::AsciiUpperOf(c) : c;
    upper = false;
  }
  return out + "Image";
}

std::string Source(const std::string& symbol, const std::string& art,
                   const std::vector<uint8_t>& bytes) {
  std::ostringstream s;
  s << "// Generated from " << art << " by orlx_image_encoder; edit the picture, not this.\n"
    << "#include \"app/screen_images.h\"\n\nnamespace app {\n\n"
    << "const uint8_t " << symbol << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i)
    s << (i % 16 == 0 ? "\n    " : " ") << int(bytes[i]) << ",";
  s << "\n};\nconst size_t " << symbol << "Size = sizeof " << symbol
    << ";\n\n}  // namespace app\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: orlx_image_encoder <picture.art> <name> <out.cpp>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ui::DecodedImage image;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!tools::ParseArt(text.str(), &image, &error) ||
      !ui::EncodeScreenImage(image, &bytes, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << Source(SymbolName(argv[2]), argv[1], bytes);
  if (!out.flush()) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[3]);
    return 1;
  }
  return 0;
}
