#pragma once
// GDI+'s start-up and its flat API, the calls the system makes. See gdiplus.h
// for the conventions they share.
#include "platform/gdiplus/gdiplustypes.h"

namespace Gdiplus {

extern "C" {

// Start-ups nest: each one gives its own token, and GDI+ stays started until
// every token has been shut down. Version 1 only; suppressing the background
// thread is not offered (there is none) and fails with NotImplemented. A
// failed start-up sets the token to 0. Shutting down a token that is not
// live does nothing.
ZORAL_API Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                       GdiplusStartupOutput* output);
ZORAL_API void WINAPI GdiplusShutdown(ULONG_PTR token);

// Images. A bitmap from a file reads only the picture's header; its pixels are
// decoded the first time a call needs them. Over scan0, a bitmap draws into
// the caller's memory (stride in bytes, negative for rows bottom-up); without
// scan0 the layer keeps zero-filled pixels of its own.
ZORAL_API GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* filename, GpBitmap** bitmap);
ZORAL_API GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format,
                                                    BYTE* scan0, GpBitmap** bitmap);
ZORAL_API GpStatus WINAPI GdipDisposeImage(GpImage* image);
ZORAL_API GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width);
ZORAL_API GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height);
// Exactly thumbWidth x thumbHeight, the aspect ignored, each pixel the area
// average of the picture; an image already of that size comes back as an
// exact copy. A JPEG file nothing has drawn on is decoded for it at the
// smallest scale that keeps that size, which makes it several times faster.
ZORAL_API GpStatus WINAPI GdipGetImageThumbnail(GpImage* image, UINT thumbWidth, UINT thumbHeight, GpImage** thumbImage,
                                                GetThumbnailImageAbort callback, void* callbackData);
// InvalidParameter outside the bitmap.
ZORAL_API GpStatus WINAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);

// Graphics on an image. The world transform must stay invertible.
ZORAL_API GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
ZORAL_API GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics);
ZORAL_API GpStatus WINAPI GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order);
ZORAL_API GpStatus WINAPI GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order);
ZORAL_API GpStatus WINAPI GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order);
// Draws the image at its pixel size (no resolution scaling) with its top left
// at (x, y), through the world transform, bilinear, source over.
ZORAL_API GpStatus WINAPI GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);

// Brushes and text.
ZORAL_API GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
ZORAL_API GpStatus WINAPI GdipDeleteBrush(GpBrush* brush);
// The installed face fontconfig matches for the name (fontconfig's aliases
// and fallbacks included); fontCollection must be null.
ZORAL_API GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* fontCollection,
                                                       GpFontFamily** fontFamily);
ZORAL_API GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* fontFamily);
// emSize in `unit` (a point is 96/72 pixels); underline and strikeout are not
// offered (NotImplemented).
ZORAL_API GpStatus WINAPI GdipCreateFont(const GpFontFamily* fontFamily, REAL emSize, INT style, Unit unit,
                                         GpFont** font);
ZORAL_API GpStatus WINAPI GdipDeleteFont(GpFont* font);
// Draws the text (length -1: up to its NUL) into the layout rectangle with the
// default format: left and top aligned, wrapped at spaces, clipped to the
// rectangle (a width or height of 0 does not limit). Anti-aliased, source
// over. The world transform may only translate (NotImplemented otherwise);
// stringFormat must be null.
ZORAL_API GpStatus WINAPI GdipDrawString(GpGraphics* graphics, const WCHAR* string, INT length, const GpFont* font,
                                         const RectF* layoutRect, const GpStringFormat* stringFormat,
                                         const GpBrush* brush);

}  // extern "C"

}  // namespace Gdiplus
