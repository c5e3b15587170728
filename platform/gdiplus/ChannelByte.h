#pragma once
// The byte of one colour channel worked out as a double: rounded half away
// from zero, as std::lround rounds, and held to 0..255.
#include <cmath>

#include "platform/gdiplus/gdiplustypes.h"

namespace platform::gdiplus {

// Held before it is rounded, in floating point, and rounded by truncating and
// comparing the part cut off: for every double the byte of clamping
// std::lround(v), whose overflow (from 2^63 up, NaN) gives the least long and
// so 0. Neither a library call nor an integer comparison: the drawing loops
// convert four channels per pixel, and the sanitized builds trace every
// integer comparison.
[[gnu::always_inline]] inline Gdiplus::ARGB ChannelByte(double v) {
  const double held = v < 0x1p63 ? std::fmin(std::fmax(v, 0.0), 255.0) : 0.0;
  const int whole = static_cast<int>(held);
  return static_cast<Gdiplus::ARGB>(whole + (held - whole >= 0.5 ? 1 : 0));
}

}  // namespace platform::gdiplus
