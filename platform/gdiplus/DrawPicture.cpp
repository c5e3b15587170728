#include "platform/gdiplus/DrawPicture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/Resample.h"

namespace platform::gdiplus {
namespace {

// The whole pixels whose centres may lie in [from, to), within [0, size].
void PixelRange(double from, double to, int size, int& first, int& end) {
  first = static_cast<int>(std::clamp(std::floor(from), 0.0, static_cast<double>(size)));
  end = static_cast<int>(std::clamp(std::ceil(to), 0.0, static_cast<double>(size)));
}

// The target pixels the transformed picture may cover: [firstX, endX) x [firstY, endY).
struct Covered {
  int firstX, endX, firstY, endY;
};

Covered CoveredPixels(const Surface& target, const Surface& source, const Affine& world, double left, double top) {
  const double w = source.width(), h = source.height();
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (auto [cx, cy] : {std::pair{left, top}, {left + w, top}, {left, top + h}, {left + w, top + h}}) {
    double px, py;
    world.Apply(cx, cy, px, py);
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  Covered covered;
  PixelRange(minX, maxX, target.width(), covered.firstX, covered.endX);
  PixelRange(minY, maxY, target.height(), covered.firstY, covered.endY);
  return covered;
}

// The pixels of DrawEachPixel for a transform that neither turns nor shears
// (quarter turns by two included): a pixel's column alone decides where it
// samples across, its row alone where down, so each is worked out once. The
// picture coordinates are computed as the per-pixel loop computes them; the
// zero product of the other axis changes at most the sign of a zero, which the
// comparisons and the half-pixel shift do not see. As the coordinate grows or
// shrinks steadily with the column, the columns inside the picture are one run.
void DrawAxisAligned(Surface& target, const Surface& source, const Affine& back, double left, double top,
                     const Covered& covered) {
  const auto [firstX, endX, firstY, endY] = covered;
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

void DrawPicture(Surface& target, const Surface& source, const Affine& world, int x, int y) {
  if (world.m12 != 0 || world.m21 != 0) return DrawEachPixel(target, source, world, x, y);
  DrawAxisAligned(target, source, *world.Inverse(), x, y, CoveredPixels(target, source, world, x, y));
}

void DrawEachPixel(Surface& target, const Surface& source, const Affine& world, int x, int y) {
  const double w = source.width(), h = source.height(), left = x, top = y;
  const auto [firstX, endX, firstY, endY] = CoveredPixels(target, source, world, left, top);
  // Each covered pixel's centre, taken back into the picture, is sampled there.
  const Affine back = *world.Inverse();
  for (int py = firstY; py < endY; ++py) {
    for (int px = firstX; px < endX; ++px) {
      double u, v;
      back.Apply(px + 0.5, py + 0.5, u, v);
      u -= left;
      v -= top;
      if (!(u >= 0 && u < w && v >= 0 && v < h)) continue;
      target.Blend(px, py, SampleBilinear(source, u - 0.5, v - 0.5));
    }
  }
}

}  // namespace platform::gdiplus
