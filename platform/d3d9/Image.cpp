#include "platform/d3d9/Image.h"

#include <algorithm>

#include "platform/d3d9/Call.h"

namespace platform::d3d9 {

int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_D16:
      return 2;
    default:
      return 0;
  }
}

Image::Image(D3DFORMAT format, UINT width, UINT height, bool zeroed) : format_(format) {
  int bpp = BytesPerPixel(format);
  Require(bpp != 0, D3DERR_NOTAVAILABLE);
  Require(width > 0 && height > 0 && width <= kMaxSurfaceSize && height <= kMaxSurfaceSize);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  pitch_ = width_ * bpp + 64;
  const std::size_t size = static_cast<std::size_t>(pitch_) * height_;
  if (zeroed) {
    bytes_ = std::make_unique<std::uint8_t[]>(size);
    return;
  }
  bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
  const std::size_t used = static_cast<std::size_t>(width_) * bpp;
  for (int y = 0; y < height_; ++y) std::fill_n(Row(y) + used, pitch_ - used, std::uint8_t{0});
}

void FillRows(Image& image, int y0, int y1, std::uint32_t value) {
  for (int y = y0; y < y1; ++y) {
    if (BytesPerPixel(image.format()) == 4) {
      auto* row = reinterpret_cast<std::uint32_t*>(image.Row(y));
      std::fill(row, row + image.width(), value);
    } else {
      auto* row = reinterpret_cast<std::uint16_t*>(image.Row(y));
      std::fill(row, row + image.width(), static_cast<std::uint16_t>(value));
    }
  }
}

}  // namespace platform::d3d9
