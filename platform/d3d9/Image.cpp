/*
 * Gives bytes per pixel for the formats the renderer supports, allocates an image's zeroed rows at
 * a padded pitch, and fills a row range with one pixel value. FillRows builds the first row by
 * repeated doubling and then copies it to the rest.
 */
#include "platform/d3d9/Image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/d3d9/Call.h"

namespace platform::d3d9 {

// Any format other than these three gives 0, which the Image constructor refuses.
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

Image::Image(D3DFORMAT format, UINT width, UINT height) : format_(format) {
  int bpp = BytesPerPixel(format);
  // An unsupported format fails with D3DERR_NOTAVAILABLE, and a zero or oversized dimension with
  // Require's default code.
  Require(bpp != 0, D3DERR_NOTAVAILABLE);
  Require(width > 0 && height > 0 && width <= kMaxSurfaceSize && height <= kMaxSurfaceSize);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  // For width 700 at 4 bytes, the pitch is 2800 + 64 = 2864.
  pitch_ = width_ * bpp + 64;
  bytes_.reset(static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(pitch_) * height_, 1)));
  // A null return from calloc becomes std::bad_alloc.
  if (!bytes_) throw std::bad_alloc();
}

void Image::Free::operator()(std::uint8_t* bytes) const { std::free(bytes); }

void FillRows(Image& image, int y0, int y1, std::uint32_t value) {
  // An empty or reversed range writes nothing.
  if (y0 >= y1) return;
  // The first row's first pixel, then the row doubled onto itself and copied
  // to the others: copies store many pixels at once, a loop of pixels one.
  const int bpp = BytesPerPixel(image.format());
  const std::size_t bytes = static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(bpp);
  std::uint8_t* first = image.Row(y0);
  if (bpp == 4) {
    std::memcpy(first, &value, 4);
  } else {
    // For D16 only the low 2 bytes are stored.
    const auto low = static_cast<std::uint16_t>(value);
    std::memcpy(first, &low, 2);
  }
  // Each copy's length n is at most done, so the source [0, done) never overlaps the destination.
  // For 2800 bytes, the copies run 4, 8, 16, up to 2048, then a final 752.
  for (std::size_t done = static_cast<std::size_t>(bpp); done < bytes;) {
    const std::size_t n = std::min(done, bytes - done);
    std::memcpy(first + done, first, n);
    done += n;
  }
  // The rest of the range copies the finished first row and skips the padding.
  for (int y = y0 + 1; y < y1; ++y) std::memcpy(image.Row(y), first, bytes);
}

}  // namespace platform::d3d9
