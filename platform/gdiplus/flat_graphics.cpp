// The flat calls on graphics: made on an image, transformed, drawn with.
#include "platform/gdiplus/BitmapObject.h"
#include "platform/gdiplus/FlatCall.h"
#include "platform/gdiplus/GraphicsObject.h"
#include "platform/gdiplus/gdiplusflat.h"

namespace Gdiplus {

using platform::gdiplus::Affine;
using platform::gdiplus::BitmapObject;
using platform::gdiplus::FlatCall;
using platform::gdiplus::GraphicsObject;

namespace {

// Shared by the scale, translate and rotate calls: the handle is checked here and the step and
// order go on unchanged to GraphicsObject::Transform, run through FlatCall under the caller's
// name.
GpStatus Transform(const char* call, GpGraphics* graphics, const Affine& step, GpMatrixOrder order) {
  if (!graphics) return InvalidParameter;
  return FlatCall(call, [&] { return GraphicsObject::Of(graphics).Transform(step, order); });
}

}  // namespace

// *graphics is set to null before anything can fail, so a failing call does not leave a caller's
// old value there.
GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics) {
  if (!image || !graphics) return InvalidParameter;
  *graphics = nullptr;
  return FlatCall("GdipGetImageGraphicsContext", [&] {
    return platform::gdiplus::Hand(std::make_unique<GraphicsObject>(BitmapObject::Of(image).PixelsToDrawOn()), graphics);
  });
}

GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics) { return platform::gdiplus::Free<GraphicsObject>(graphics); }

GpStatus WINAPI GdipScaleWorldTransform(GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order) {
  return Transform("GdipScaleWorldTransform", graphics, Affine::Scale(sx, sy), order);
}

GpStatus WINAPI GdipTranslateWorldTransform(GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order) {
  return Transform("GdipTranslateWorldTransform", graphics, Affine::Translate(dx, dy), order);
}

// The angle is checked before Affine::Rotate sees it; scale factors and offsets are passed on as
// given.
GpStatus WINAPI GdipRotateWorldTransform(GpGraphics* graphics, REAL angle, GpMatrixOrder order) {
  if (!std::isfinite(angle)) return InvalidParameter;
  return Transform("GdipRotateWorldTransform", graphics, Affine::Rotate(angle), order);
}

// Both handles are checked before FlatCall; placing and drawing the image are
// GraphicsObject::DrawImage's work.
GpStatus WINAPI GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y) {
  if (!graphics || !image) return InvalidParameter;
  return FlatCall("GdipDrawImageI", [&] { return GraphicsObject::Of(graphics).DrawImage(BitmapObject::Of(image), x, y); });
}

}  // namespace Gdiplus
