#pragma once
// Texture images for the tests of the texture-file readers.
#include <cstdint>

#include "platform/d3dx9/TextureImage.h"

namespace platform::d3dx9::testing {

// Channels that differ between neighbours; alpha too when asked for, else 255.
inline TextureImage Gradient(std::uint32_t width, std::uint32_t height, bool alpha) {
  TextureImage image{width, height, alpha, {}};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 7),
                                               static_cast<std::uint8_t>(x + y),
                                               static_cast<std::uint8_t>(alpha ? 200 - x : 255)});
  return image;
}

}  // namespace platform::d3dx9::testing
