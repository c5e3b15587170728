#include "platform/gdiplus/Surface.h"

#include <cmath>
#include <cstring>

namespace platform::gdiplus {

std::shared_ptr<Surface> Surface::Blank(int width, int height) {
  return Adopt(width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4));
}

std::shared_ptr<Surface> Surface::Adopt(int width, int height, std::vector<std::uint8_t> bgra) {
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

Gdiplus::ARGB Surface::Get(int x, int y) const {
  const std::uint8_t* p = Row(y) + std::ptrdiff_t{x} * 4;
  return Gdiplus::ARGB{p[0]} | (Gdiplus::ARGB{p[1]} << 8) | (Gdiplus::ARGB{p[2]} << 16) | (Gdiplus::ARGB{p[3]} << 24);
}

void Surface::Set(int x, int y, Gdiplus::ARGB argb) {
  std::uint8_t* p = Row(y) + std::ptrdiff_t{x} * 4;
  p[0] = static_cast<std::uint8_t>(argb);
  p[1] = static_cast<std::uint8_t>(argb >> 8);
  p[2] = static_cast<std::uint8_t>(argb >> 16);
  p[3] = static_cast<std::uint8_t>(argb >> 24);
}

void Surface::Blend(int x, int y, Gdiplus::ARGB argb) {
  const unsigned sourceAlpha = argb >> 24;
  if (sourceAlpha == 0) return;
  std::uint8_t* p = Row(y) + std::ptrdiff_t{x} * 4;
  // An opaque source, or a transparent target, takes the source unchanged.
  if (sourceAlpha == 255 || p[3] == 0) {
    Set(x, y, argb);
    return;
  }
  const double sa = sourceAlpha / 255.0, da = p[3] / 255.0;
  const double outAlpha = sa + da * (1 - sa);
  for (int channel = 0; channel < 3; ++channel) {
    const double source = (argb >> (8 * channel)) & 0xFF;
    p[channel] = static_cast<std::uint8_t>(std::lround((source * sa + p[channel] * da * (1 - sa)) / outAlpha));
  }
  p[3] = static_cast<std::uint8_t>(std::lround(outAlpha * 255));
}

}  // namespace platform::gdiplus
