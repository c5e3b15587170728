#pragma once
// The image class over the flat API. A failed call records its status, which
// GetLastStatus answers (and then forgets); an image whose creation failed
// answers 0 for its size.
#include "platform/gdiplus/gdiplusflat.h"

namespace Gdiplus {

class Image {
 public:
  virtual ~Image() { GdipDisposeImage(nativeImage_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  UINT GetWidth() {
    UINT width = 0;
    SetStatus(GdipGetImageWidth(nativeImage_, &width));
    return width;
  }
  UINT GetHeight() {
    UINT height = 0;
    SetStatus(GdipGetImageHeight(nativeImage_, &height));
    return height;
  }
  // A new image the caller deletes (a Bitmap), or null on failure. Defined
  // with Bitmap.
  Image* GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort callback = nullptr,
                           void* callbackData = nullptr);

  Status GetLastStatus() const {
    Status last = lastResult_;
    lastResult_ = Ok;
    return last;
  }

 protected:
  Image(GpImage* nativeImage, Status status) : nativeImage_(nativeImage), lastResult_(status) {}
  Status SetStatus(Status status) const {
    if (status != Ok) lastResult_ = status;
    return status;
  }

  GpImage* nativeImage_;
  mutable Status lastResult_;

  friend class Graphics;
};

}  // namespace Gdiplus
