#pragma once
// Pictures whose header promises many pixels: a reader that draws one fills a
// buffer of that size (up to 256 MiB) for every such input, many times the
// cost of a small picture, so harnesses run them on a sample of the inputs.
#include <cstdint>
#include <span>

#include "platform/gdiplus/PictureFile.h"

namespace testing_support {

inline constexpr std::uint64_t kLargePicturePixels = std::uint64_t{1} << 16;  // 256 x 256

inline bool IsLargePicture(std::span<const std::uint8_t> bytes) {
  try {
    const platform::picture::PictureHeader header = platform::picture::ReadPictureHeader(bytes);
    return std::uint64_t{header.width} * header.height > kLargePicturePixels;
  } catch (const platform::picture::PictureError& error) {
    return error.fault() == platform::picture::PictureFault::TooLarge;
  }
}

}  // namespace testing_support
