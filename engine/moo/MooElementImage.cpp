#include "engine/moo/MooElementImage.h"

#include <cstdlib>

namespace {

// Element pictures are frame-sized; a buffer beyond this (what the GDI+ layer
// would allocate at most) counts as a picture that cannot be opened.
constexpr std::uint64_t kMaxBufferBytes = std::uint64_t{1} << 30;

}  // namespace

MooElementImage MooElementImage::Load(const std::u16string& path) {
  MooElementImage image;
  Gdiplus::Bitmap picture(path.c_str());
  const std::uint64_t width = picture.GetWidth(), height = picture.GetHeight();
  const std::uint64_t bytes = width * height * 4;
  if (bytes == 0 || bytes > kMaxBufferBytes) return image;
  image.buffer_.reset(static_cast<std::uint8_t*>(std::calloc(bytes, 1)));
  if (!image.buffer_) return image;
  image.size_ = bytes;
  image.width_ = static_cast<std::uint32_t>(width);
  image.height_ = static_cast<std::uint32_t>(height);
  const auto w = static_cast<INT>(width), h = static_cast<INT>(height);
  image.bitmap_ = std::make_unique<Gdiplus::Bitmap>(w, h, 4 * w, Gdiplus::PixelFormat32bppARGB, image.buffer_.get());
  image.graphics_ = std::make_unique<Gdiplus::Graphics>(image.bitmap_.get());
  // A picture whose data is broken leaves the buffer as it was.
  image.graphics_->DrawImage(&picture, 0, 0);
  return image;
}
