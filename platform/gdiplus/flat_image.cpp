// The flat calls on images: bitmaps from files and over pixels, sizes,
// thumbnails and pixel reads.
#include <cstdlib>

#include "platform/gdiplus/BitmapObject.h"
#include "platform/gdiplus/FlatCall.h"
#include "platform/gdiplus/gdiplusflat.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"

namespace platform::gdiplus {

// Maps a picture load failure to a status. An unreadable file also sets the thread's last error,
// so the caller can read its cause with GetLastError; not a picture and unsupported both read as
// UnknownImageFormat, too large as OutOfMemory, and corrupt or any other fault as GenericError.
Gdiplus::Status StatusOf(const picture::PictureError& error) {
  switch (error.fault()) {
    case picture::PictureFault::Unreadable: SetLastError(error.win32Error()); return Gdiplus::Win32Error;
    case picture::PictureFault::NotAPicture:
    case picture::PictureFault::Unsupported: return Gdiplus::UnknownImageFormat;
    case picture::PictureFault::TooLarge: return Gdiplus::OutOfMemory;
    case picture::PictureFault::Corrupt: break;
  }
  return Gdiplus::GenericError;
}

}  // namespace platform::gdiplus

namespace Gdiplus {

using platform::gdiplus::BitmapObject;
using platform::gdiplus::FlatCall;
using platform::gdiplus::Hand;
using platform::gdiplus::Surface;

GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap) {
  if (!filename || !bitmap) return InvalidParameter;
  *bitmap = nullptr;
  // Converted once, outside the lambda, and given both to FlatCall and to BitmapObject::FromFile.
  const std::string path = platform::NativePath(std::u16string_view(filename));
  return FlatCall("GdipCreateBitmapFromFile", path, [&] { return Hand(BitmapObject::FromFile(path), bitmap); });
}

GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap) {
  if (!bitmap) return InvalidParameter;
  *bitmap = nullptr;
  return FlatCall("GdipCreateBitmapFromScan0", [&] {
    if (width <= 0 || height <= 0) return InvalidParameter;
    if (format != PixelFormat32bppARGB) return NotImplemented;
    // Without scan0 the bitmap gets zeroed pixels of its own, capped at kMaxBitmapPixels; the
    // product is taken in 64 bits, so 65536 by 65536 gives OutOfMemory rather than an overflowed
    // int.
    if (!scan0) {
      if (std::uint64_t(width) * std::uint64_t(height) > platform::gdiplus::kMaxBitmapPixels) return OutOfMemory;
      return Hand(BitmapObject::On(Surface::Blank(width, height)), bitmap);
    }
    // With scan0 the caller's rows are used in place: the stride must be whole pixels and at least
    // a row long in either direction, a negative one for bottom-up rows. Example: width 10 takes
    // 40, -40 or 44, not 42 or 36; 64 bits keep width x 4 and the absolute value in range.
    if (stride % 4 != 0 || std::abs(std::int64_t{stride}) < std::int64_t{width} * 4) return InvalidParameter;
    return Hand(BitmapObject::On(Surface::Over(width, height, stride, scan0)), bitmap);
  });
}

GpStatus WINAPI GdipDisposeImage(GpImage* image) { return platform::gdiplus::Free<BitmapObject>(image); }

GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width) {
  if (!image || !width) return InvalidParameter;
  return FlatCall("GdipGetImageWidth", [&] {
    *width = static_cast<UINT>(BitmapObject::Of(image).width());
    return Ok;
  });
}

GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height) {
  if (!image || !height) return InvalidParameter;
  return FlatCall("GdipGetImageHeight", [&] {
    *height = static_cast<UINT>(BitmapObject::Of(image).height());
    return Ok;
  });
}

GpStatus WINAPI GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight, GpImage** thumbImage,
                                      GetThumbnailImageAbort callback, void* callbackData) {
  if (!image || !thumbImage) return InvalidParameter;
  *thumbImage = nullptr;
  return FlatCall("GdipGetImageThumbnail", [&] {
    // Zero sizes are refused before the size cap and before the callback, so the callback is asked
    // only about a valid request.
    if (thumbWidth == 0 || thumbHeight == 0) return InvalidParameter;
    // Both sizes are unsigned and multiplied in 64 bits; after this cap each is at most 2^28, so
    // the casts to int below keep their values.
    if (std::uint64_t{thumbWidth} * thumbHeight > platform::gdiplus::kMaxBitmapPixels) return OutOfMemory;
    // A callback returning true stops the call before any thumbnail is made.
    if (callback && callback(callbackData)) return Aborted;
    return Hand(BitmapObject::Of(image).Thumbnail(static_cast<int>(thumbWidth), static_cast<int>(thumbHeight)),
                thumbImage);
  });
}

GpStatus WINAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color) {
  if (!bitmap || !color) return InvalidParameter;
  return FlatCall("GdipBitmapGetPixel", [&] {
    BitmapObject& b = BitmapObject::Of(bitmap);
    // Coordinates outside the bitmap give InvalidParameter and leave *color as it was.
    if (x < 0 || y < 0 || x >= b.width() || y >= b.height()) return InvalidParameter;
    *color = b.Pixels()->Get(x, y);
    return Ok;
  });
}

}  // namespace Gdiplus
