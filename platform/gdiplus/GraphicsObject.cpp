#include "platform/gdiplus/GraphicsObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/BitmapObject.h"
#include "platform/gdiplus/Resample.h"
#include "platform/gdiplus/TextLayout.h"

namespace platform::gdiplus {
namespace {

// The whole pixels whose centres may lie in [from, to), within [0, size].
void PixelRange(double from, double to, int size, int& first, int& end) {
  first = static_cast<int>(std::clamp(std::floor(from), 0.0, static_cast<double>(size)));
  end = static_cast<int>(std::clamp(std::ceil(to), 0.0, static_cast<double>(size)));
}

// DrawImage's loop for a transform that neither turns nor shears (quarter
// turns by two included): a pixel's column alone decides where it samples
// across, its row alone where down, so each is worked out once. The picture
// coordinates are computed as the per-pixel loop computes them; the zero
// product of the other axis changes at most the sign of a zero, which the
// comparisons and the half-pixel shift do not see. As the coordinate grows or
// shrinks steadily with the column, the columns inside the picture are one run.
void DrawAxisAligned(Surface& target, const Surface& source, const Affine& back, double left, double top, int firstX,
                     int endX, int firstY, int endY) {
  const double w = source.width(), h = source.height();
  int firstInside = endX;
  std::vector<BilinearAxis> columns;
  for (int px = firstX; px < endX; ++px) {
    double u, v;
    back.Apply(px + 0.5, firstY + 0.5, u, v);
    u -= left;
    if (!(u >= 0 && u < w)) continue;
    if (columns.empty()) firstInside = px;
    columns.push_back(BilinearAxisAt(u - 0.5, source.width()));
  }
  if (columns.empty()) return;
  std::vector<Gdiplus::ARGB> colours(columns.size());
  for (int py = firstY; py < endY; ++py) {
    double u, v;
    back.Apply(firstX + 0.5, py + 0.5, u, v);
    v -= top;
    if (!(v >= 0 && v < h)) continue;
    SampleBilinearRow(source, columns, BilinearAxisAt(v - 0.5, source.height()), colours);
    std::uint8_t* pixel = target.Row(py) + std::ptrdiff_t{firstInside} * 4;
    for (const Gdiplus::ARGB colour : colours) {
      Surface::BlendAt(pixel, colour);
      pixel += 4;
    }
  }
}

}  // namespace

Gdiplus::Status GraphicsObject::Transform(const Affine& step, Gdiplus::MatrixOrder order) {
  if (order != Gdiplus::MatrixOrderPrepend && order != Gdiplus::MatrixOrderAppend) return Gdiplus::InvalidParameter;
  const Affine combined = order == Gdiplus::MatrixOrderPrepend ? step.Then(world_) : world_.Then(step);
  if (!combined.IsFinite() || !combined.Inverse()) return Gdiplus::InvalidParameter;
  world_ = combined;
  return Gdiplus::Ok;
}

Gdiplus::Status GraphicsObject::DrawImage(BitmapObject& image, int x, int y) {
  std::shared_ptr<Surface> target = target_.lock();
  if (!target) return Gdiplus::InvalidParameter;
  std::shared_ptr<Surface> source = image.Pixels();
  if (source == target) source = source->Copy();
  const double w = source->width(), h = source->height(), left = x, top = y;

  // The pixels the transformed picture may cover.
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (auto [cx, cy] : {std::pair{left, top}, {left + w, top}, {left, top + h}, {left + w, top + h}}) {
    double px, py;
    world_.Apply(cx, cy, px, py);
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  int firstX, endX, firstY, endY;
  PixelRange(minX, maxX, target->width(), firstX, endX);
  PixelRange(minY, maxY, target->height(), firstY, endY);

  // Each covered pixel's centre, taken back into the picture, is sampled there.
  const Affine back = *world_.Inverse();
  if (world_.m12 == 0 && world_.m21 == 0) {
    DrawAxisAligned(*target, *source, back, left, top, firstX, endX, firstY, endY);
    return Gdiplus::Ok;
  }
  for (int py = firstY; py < endY; ++py) {
    for (int px = firstX; px < endX; ++px) {
      double u, v;
      back.Apply(px + 0.5, py + 0.5, u, v);
      u -= left;
      v -= top;
      if (!(u >= 0 && u < w && v >= 0 && v < h)) continue;
      target->Blend(px, py, SampleBilinear(*source, u - 0.5, v - 0.5));
    }
  }
  return Gdiplus::Ok;
}

Gdiplus::Status GraphicsObject::DrawString(std::u16string_view text, FontObject& font, const Gdiplus::RectF& layout,
                                           Gdiplus::ARGB colour) {
  std::shared_ptr<Surface> target = target_.lock();
  if (!target) return Gdiplus::InvalidParameter;
  // Text is laid out on whole pixels; only a moved origin is offered.
  if (world_.m11 != 1 || world_.m12 != 0 || world_.m21 != 0 || world_.m22 != 1) return Gdiplus::NotImplemented;
  DrawText(*target, font, text, layout.X + world_.dx, layout.Y + world_.dy, layout.Width, layout.Height, colour);
  return Gdiplus::Ok;
}

}  // namespace platform::gdiplus
