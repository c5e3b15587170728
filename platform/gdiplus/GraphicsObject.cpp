/*
 * Updates the world transform of a graphics object and draws pictures and text through it onto a
 * weakly held target surface. Transform builds the combined matrix first and stores it only when
 * it is finite and invertible, so a refused call leaves world_ as it was. Each drawing call locks
 * the target and returns InvalidParameter once the bitmap is gone. It then passes the surfaces or
 * text, with the transform, to DrawPicture or DrawText.
 */
#include "platform/gdiplus/GraphicsObject.h"

#include "platform/gdiplus/BitmapObject.h"
#include "platform/gdiplus/DrawPicture.h"
#include "platform/gdiplus/TextLayout.h"

namespace platform::gdiplus {

Gdiplus::Status GraphicsObject::Transform(const Affine& step, Gdiplus::MatrixOrder order) {
  if (order != Gdiplus::MatrixOrderPrepend && order != Gdiplus::MatrixOrderAppend) return Gdiplus::InvalidParameter;
  // Prepend makes step act on points before the current transform; append makes it act after.
  const Affine combined = order == Gdiplus::MatrixOrderPrepend ? step.Then(world_) : world_.Then(step);
  if (!combined.IsFinite() || !combined.Inverse()) return Gdiplus::InvalidParameter;
  world_ = combined;
  return Gdiplus::Ok;
}

Gdiplus::Status GraphicsObject::DrawImage(BitmapObject& image, int x, int y) {
  std::shared_ptr<Surface> target = target_.lock();
  if (!target) return Gdiplus::InvalidParameter;
  std::shared_ptr<Surface> source = image.Pixels();
  // Drawing a bitmap onto itself reads from a copy, so source pixels are not read after they have
  // already been overwritten.
  if (source == target) source = source->Copy();
  DrawPicture(*target, *source, world_, x, y);
  return Gdiplus::Ok;
}

Gdiplus::Status GraphicsObject::DrawString(std::u16string_view text, FontObject& font, const Gdiplus::RectF& layout,
                                           Gdiplus::ARGB colour) {
  std::shared_ptr<Surface> target = target_.lock();
  if (!target) return Gdiplus::InvalidParameter;
  // Text is laid out on whole pixels; only a moved origin is offered.
  if (world_.m11 != 1 || world_.m12 != 0 || world_.m21 != 0 || world_.m22 != 1) return Gdiplus::NotImplemented;
  // Only a translation can reach this line, so adding dx and dy to the layout origin applies the
  // whole transform.
  DrawText(*target, font, text, layout.X + world_.dx, layout.Y + world_.dy, layout.Width, layout.Height, colour);
  return Gdiplus::Ok;
}

}  // namespace platform::gdiplus
