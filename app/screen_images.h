// The program's screen pictures in the stored image format. They are drawn
// in app/images/*.art and encoded at build time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace app {

extern const uint8_t MainScreenImage[];
extern const size_t MainScreenImageSize;
extern const uint8_t TitleImage[];
extern const size_t TitleImageSize;

inline std::span<const uint8_t> MainScreenImageBytes() {
  return {MainScreenImage, MainScreenImageSize};
}
inline std::span<const uint8_t> TitleImageBytes() {
  return {TitleImage, TitleImageSize};
}

}  // namespace app
