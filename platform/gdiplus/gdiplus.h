#pragma once
// GDI+: bitmaps from PNG, JPEG and BMP files and over pixels, their sizes,
// thumbnails and pixels, graphics that draw bitmaps through a world transform,
// and text in an installed font. The flat API (gdiplusflat.h) does the work;
// the classes (Bitmap, Image, Graphics, Color) are thin layers over it.
//
// Conventions:
// - Every call answers a Status. While GDI+ is not started every call fails
//   with GdiplusNotInitialized; the deletes still free their object then, so
//   nothing is lost by an order of teardown.
// - A null object or out pointer is InvalidParameter.
// - Picture files: the path is a Windows path ('\' and '/' both separate, a
//   drive is dropped). A file that cannot be opened fails with Win32Error and
//   sets the last error; one that is not a picture, or a variant that is not
//   read (a compressed BMP), with UnknownImageFormat; a picture whose size
//   passes the layer's limits with OutOfMemory, before anything is allocated;
//   broken data with GenericError. A failed creation leaves no object, so the
//   classes answer 0 for the width and height. The header is read when the
//   bitmap is made; data that is truncated or corrupt behind a sound header is
//   found by the first call that needs the pixels, which fails.
// - A pixel in memory is a 32-bit ARGB sample: bytes B, G, R, A.
// - An object is used by one thread at a time; different objects may be used
//   on different threads.
//
// Fault injection (platform/base/fault.h): a rule named after a flat call
// (GdiplusStartup, GdipCreateBitmapFromFile, GdipDrawImageI, ...) makes that
// call fail with the rule's code as its Status; the subject of
// GdipCreateBitmapFromFile is the file's path on this system, of
// GdipCreateFontFamilyFromName the family name, of the others empty. The
// deletes have no rule.
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/Color.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Image.h"
#include "platform/gdiplus/gdiplusflat.h"
#include "platform/gdiplus/gdiplustypes.h"
