#pragma once
// Text on a surface as GDI+'s default string format lays it out: from the top
// left of a layout rectangle, a sixth of the size in from its left and right
// sides, lines broken at line feeds and wrapped at spaces (a word wider than
// the rectangle is broken where it no longer fits), clipped to the rectangle.
// A width or height of 0 (or less) does not limit that direction.
#include <string_view>

#include "platform/gdiplus/FontObject.h"
#include "platform/gdiplus/Surface.h"

namespace platform::gdiplus {

// Anti-aliased glyphs in `colour`, drawn source over; coordinates in pixels.
void DrawText(Surface& target, FontObject& font, std::u16string_view text, double left, double top, double width,
              double height, Gdiplus::ARGB colour);

}  // namespace platform::gdiplus
