#pragma once
// Uncompressed 32-bit DDS files: a 128-byte header ("DDS " and the surface
// description) followed by the top level's rows. Compressed, floating-point,
// volume and cube files are not read; further mip levels are ignored.
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/types.h"

namespace platform::d3dx9 {

// Sides beyond this are refused before anything is allocated.
inline constexpr std::uint32_t kMaxDdsSide = 8192;

struct DdsImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool hasAlpha = false;
  // B, G, R, A per pixel, rows top first, width × 4 bytes each; alpha 255
  // when the file has none.
  std::vector<std::uint8_t> pixels;
};

// The image, or what is wrong with the file.
ZORAL_API std::variant<DdsImage, std::string> ReadDds(std::span<const std::uint8_t> file);
// An A8R8G8B8 file of one level (no alpha mask when `hasAlpha` is false).
ZORAL_API std::vector<std::uint8_t> WriteDds(const DdsImage& image);

}  // namespace platform::d3dx9
