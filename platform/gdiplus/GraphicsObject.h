#pragma once
// The layer's graphics behind GpGraphics: a world transform over the pixels of
// one bitmap. It does not keep the bitmap alive: once the bitmap is disposed,
// drawing fails with InvalidParameter.
#include <memory>
#include <string_view>

#include "platform/gdiplus/Affine.h"
#include "platform/gdiplus/Surface.h"

namespace platform::gdiplus {

class BitmapObject;
class FontObject;

class GraphicsObject : public Gdiplus::GpGraphics {
 public:
  explicit GraphicsObject(std::weak_ptr<Surface> target) : target_(std::move(target)) {}

  static GraphicsObject& Of(Gdiplus::GpGraphics* graphics) { return static_cast<GraphicsObject&>(*graphics); }

  // Combines `step` with the world transform; refused (InvalidParameter, the
  // transform unchanged) when the result would not be finite and invertible.
  Gdiplus::Status Transform(const Affine& step, Gdiplus::MatrixOrder order);
  Gdiplus::Status DrawImage(BitmapObject& image, int x, int y);
  Gdiplus::Status DrawString(std::u16string_view text, FontObject& font, const Gdiplus::RectF& layout,
                             Gdiplus::ARGB colour);

 private:
  std::weak_ptr<Surface> target_;
  Affine world_;
};

}  // namespace platform::gdiplus
