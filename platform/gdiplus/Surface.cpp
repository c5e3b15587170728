/*
 * Makes and blends surfaces. Blank and Adopt give a surface its own tightly packed, top-down rows
 * of width x 4 bytes, Over reads a caller's rows through any stride, and Copy turns either kind
 * into an owned one. Mix is BlendAt's path for a translucent source over a target that is not
 * transparent.
 */
#include "platform/gdiplus/Surface.h"

#include <cmath>
#include <cstring>

namespace platform::gdiplus {

std::shared_ptr<Surface> Surface::Blank(int width, int height) {
  return Adopt(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4));
}

std::shared_ptr<Surface> Surface::Adopt(int width, int height, std::vector<std::uint8_t> bgra) {
  // Taken before the move: moving the vector hands its buffer to own_ as it is, so this pointer
  // stays valid.
  std::uint8_t* first = bgra.data();
  return std::make_shared<Surface>(width, height, std::ptrdiff_t{width} * 4, first, std::move(bgra));
}

std::shared_ptr<Surface> Surface::Over(int width, int height, std::ptrdiff_t stride, std::uint8_t* first) {
  return std::make_shared<Surface>(width, height, stride, first, std::vector<std::uint8_t>{});
}

std::shared_ptr<Surface> Surface::Copy() const {
  const std::size_t rowBytes = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bgra(rowBytes * height_);
  for (int y = 0; y < height_; ++y) std::memcpy(bgra.data() + rowBytes * y, Row(y), rowBytes);
  return Adopt(width_, height_, std::move(bgra));
}

void Surface::Mix(std::uint8_t* p, Gdiplus::ARGB argb) {
  const unsigned sourceAlpha = argb >> 24;
  const double sa = sourceAlpha / 255.0, da = p[3] / 255.0;
  // BlendAt sends only source alpha 1 to 254 over target alpha above 0, so outAlpha is positive.
  // Example: red 255 at alpha 128 over opaque red 0 gives outAlpha 1 and red lround(255 x 128 /
  // 255) = 128.
  const double outAlpha = sa + da * (1 - sa);
  for (int channel = 0; channel < 3; ++channel) {
    const double source = (argb >> (8 * channel)) & 0xFF;
    p[channel] = static_cast<std::uint8_t>(std::lround((source * sa + p[channel] * da * (1 - sa)) / outAlpha));
  }
  p[3] = static_cast<std::uint8_t>(std::lround(outAlpha * 255));
}

}  // namespace platform::gdiplus
