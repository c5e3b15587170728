#pragma once
// The bitmap class over the flat API: from a picture file, or over pixels.
#include "platform/gdiplus/Color.h"
#include "platform/gdiplus/Image.h"

namespace Gdiplus {

class Bitmap : public Image {
 public:
  // Embedded colour profiles are never applied here, so the flag changes nothing.
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE) : Image(nullptr, Ok) {
    (void)useEmbeddedColorManagement;
    GpBitmap* bitmap = nullptr;
    lastResult_ = GdipCreateBitmapFromFile(filename, &bitmap);
    nativeImage_ = bitmap;
  }
  Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0) : Image(nullptr, Ok) {
    GpBitmap* bitmap = nullptr;
    lastResult_ = GdipCreateBitmapFromScan0(width, height, stride, format, scan0, &bitmap);
    nativeImage_ = bitmap;
  }
  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE) {
    return new Bitmap(filename, useEmbeddedColorManagement);
  }

  Status GetPixel(INT x, INT y, Color* color) {
    ARGB argb = 0;
    Status status = SetStatus(GdipBitmapGetPixel(static_cast<GpBitmap*>(nativeImage_), x, y, &argb));
    if (status == Ok && color) color->SetValue(argb);
    return status;
  }

 protected:
  Bitmap(GpBitmap* nativeBitmap, Status status) : Image(nativeBitmap, status) {}

  friend class Image;
};

inline Image* Image::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight, GetThumbnailImageAbort callback,
                                       void* callbackData) {
  GpImage* thumbnail = nullptr;
  if (SetStatus(GdipGetImageThumbnail(nativeImage_, thumbWidth, thumbHeight, &thumbnail, callback, callbackData)) != Ok)
    return nullptr;
  // The layer's thumbnails are bitmaps, so callers may read their pixels.
  return new Bitmap(static_cast<GpBitmap*>(thumbnail), Ok);
}

}  // namespace Gdiplus
