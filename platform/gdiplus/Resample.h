#pragma once
// Reading a surface between its pixels: the bilinear sample that drawing
// uses, and the area average that makes thumbnails. Both weigh colours by
// their alpha, so transparent pixels lend no colour to their neighbours.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gdiplus/Surface.h"

namespace platform::gdiplus {

// The colour at (x, y) (finite) in pixel coordinates, where pixel (i, j) sits
// at (i, j) exactly; outside the surface its edge pixels continue. At whole
// coordinates the pixel itself, unchanged.
Gdiplus::ARGB SampleBilinear(const Surface& source, double x, double y);

// Where SampleBilinear reads along one axis for one coordinate: the two pixels
// (equal at the edges) and the fraction of the way from the first to the second.
struct BilinearAxis {
  int first = 0, second = 0;
  double fraction = 0;
};
BilinearAxis BilinearAxisAt(double coordinate, int size);

// SampleBilinear(source, x, y) for each x of `columns` and the y of `row`, all
// made by BilinearAxisAt, into `out` (as long as `columns`): the same colours,
// with the set-up of each axis done once rather than once per pixel.
void SampleBilinearRow(const Surface& source, std::span<const BilinearAxis> columns, const BilinearAxis& row,
                       std::span<Gdiplus::ARGB> out);

// Rows of width x 4 bytes: each pixel the average of the part of `source` it
// covers. At the source's own size, an exact copy.
std::vector<std::uint8_t> ResampleArea(const Surface& source, int width, int height);

}  // namespace platform::gdiplus
