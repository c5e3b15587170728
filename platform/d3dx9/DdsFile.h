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
#include "platform/d3dx9/TextureImage.h"

namespace platform::d3dx9 {

// Sides beyond this are refused before anything is allocated.
inline constexpr std::uint32_t kMaxDdsSide = 8192;

// The image, or what is wrong with the file.
using ReadResult = std::variant<TextureImage, std::string>;
ZORAL_API ReadResult ReadDds(std::span<const std::uint8_t> file);
// An A8R8G8B8 file of one level (no alpha mask when `hasAlpha` is false).
ZORAL_API std::vector<std::uint8_t> WriteDds(const TextureImage& image);

}  // namespace platform::d3dx9
