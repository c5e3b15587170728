#include "styles/tools/DdsWriter.h"

namespace style_folder {
namespace {

constexpr std::uint32_t kHeaderBytes = 124;  // after the four bytes "DDS "
constexpr std::uint32_t kPixelFormatBytes = 32;
// Header flags: caps, height, width, pitch and pixel format are given.
constexpr std::uint32_t kHeaderFlags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;
// Pixel format flags: RGB with alpha.
constexpr std::uint32_t kRgbWithAlpha = 0x40 | 0x1;
constexpr std::uint32_t kCapsTexture = 0x1000;

void Append32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

std::vector<std::uint8_t> EncodeDds(const testing_support::Picture& picture) {
  const auto width = static_cast<std::uint32_t>(picture.width);
  const auto height = static_cast<std::uint32_t>(picture.height);
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  const std::uint32_t header[] = {
      kHeaderBytes, kHeaderFlags, height, width, width * 4,
      0, 0,  // depth, mip levels
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // reserved
      kPixelFormatBytes, kRgbWithAlpha, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
      kCapsTexture, 0, 0, 0,
      0,  // reserved
  };
  static_assert(sizeof header == kHeaderBytes);
  for (std::uint32_t field : header) Append32(out, field);
  for (const testing_support::Rgba& p : picture.pixels) out.insert(out.end(), {p.b, p.g, p.r, p.a});
  return out;
}

}  // namespace style_folder
