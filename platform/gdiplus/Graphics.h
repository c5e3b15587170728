#pragma once
// The graphics class over the flat API: drawing on an image.
#include "platform/gdiplus/Image.h"

namespace Gdiplus {

class Graphics {
 public:
  explicit Graphics(Image* image) {
    lastResult_ = GdipGetImageGraphicsContext(image ? image->nativeImage_ : nullptr, &nativeGraphics_);
  }
  static Graphics* FromImage(Image* image) { return new Graphics(image); }
  ~Graphics() { GdipDeleteGraphics(nativeGraphics_); }
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;

  // At the image's pixel size, its top left at (x, y).
  Status DrawImage(Image* image, INT x, INT y) {
    return SetStatus(GdipDrawImageI(nativeGraphics_, image ? image->nativeImage_ : nullptr, x, y));
  }

  Status GetLastStatus() const {
    Status last = lastResult_;
    lastResult_ = Ok;
    return last;
  }

 private:
  Status SetStatus(Status status) const {
    if (status != Ok) lastResult_ = status;
    return status;
  }

  GpGraphics* nativeGraphics_ = nullptr;
  mutable Status lastResult_ = Ok;
};

}  // namespace Gdiplus
