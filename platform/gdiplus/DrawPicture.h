#pragma once
// Drawing a picture onto a surface through a world transform: each target
// pixel whose centre, taken back into the picture, lies inside it gets the
// bilinear sample there, blended over it.
#include "platform/gdiplus/Affine.h"
#include "platform/gdiplus/Surface.h"

namespace platform::gdiplus {

// `source` with its top-left corner at (x, y) before `world` (finite and
// invertible), drawn onto `target`.
void DrawPicture(Surface& target, const Surface& source, const Affine& world, int x, int y);

// The same, one pixel at a time for any transform: the straightforward way,
// which DrawPicture takes for transforms that turn or shear.
void DrawEachPixel(Surface& target, const Surface& source, const Affine& world, int x, int y);

}  // namespace platform::gdiplus
