#pragma once
// Reading a surface between its pixels: the bilinear sample that drawing
// uses, and the area average that makes thumbnails. Both weigh colours by
// their alpha, so transparent pixels lend no colour to their neighbours.
#include <cstdint>
#include <vector>

#include "platform/gdiplus/Surface.h"

namespace platform::gdiplus {

// The colour at (x, y) (finite) in pixel coordinates, where pixel (i, j) sits
// at (i, j) exactly; outside the surface its edge pixels continue. At whole
// coordinates the pixel itself, unchanged.
Gdiplus::ARGB SampleBilinear(const Surface& source, double x, double y);

// Rows of width x 4 bytes: each pixel the average of the part of `source` it
// covers. At the source's own size, an exact copy.
std::vector<std::uint8_t> ResampleArea(const Surface& source, int width, int height);

}  // namespace platform::gdiplus
