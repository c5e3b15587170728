// FrameImage: GDI+ over a frame's pixels.
#include "DXTEffectFilters/FrameImage.h"

using namespace Gdiplus;

FrameImage::FrameImage(std::uint32_t* pixels, std::int32_t width, std::int32_t height, std::int32_t rowLength)
    : pixels_(pixels), width_(width), height_(height), rowLength_(rowLength) {}

FrameImage::FrameImage(std::int32_t width, std::int32_t height)
    : width_(width), height_(height), rowLength_(width) {
  // The count is computed in size_t, so 1920 × 1080 = 2,073,600 samples cannot overflow int32. A
  // zero or negative side leaves own_ empty.
  if (width > 0 && height > 0) own_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  pixels_ = own_.data();
}

void FrameImage::AttachGdiplus() {
  // The stride is in bytes: 4 per sample, so a row length of 720 gives 2880. The bitmap wraps
  // pixels_, so drawing through graphics_ writes into the frame itself.
  GdipCreateBitmapFromScan0(width_, height_, rowLength_ * 4, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(pixels_),
                            &bitmap_);
  // If bitmap creation fails, bitmap_ stays null, graphics_ is never made, and Graphics() returns
  // null.
  if (bitmap_) GdipGetImageGraphicsContext(bitmap_, &graphics_);
}

FrameImage::~FrameImage() {
  // Owned pixels go with own_, after the bitmap over them.
  if (bitmap_) GdipDisposeImage(bitmap_);
  if (graphics_) GdipDeleteGraphics(graphics_);
}
