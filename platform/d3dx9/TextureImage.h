#pragma once
// The pixels of a texture file, as the file readers give them.
#include <cstdint>
#include <vector>

namespace platform::d3dx9 {

struct TextureImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool hasAlpha = false;
  // B, G, R, A per pixel, rows top first, width × 4 bytes each; alpha 255
  // when the file has none.
  std::vector<std::uint8_t> pixels;
};

}  // namespace platform::d3dx9
