#pragma once
// Pixels as the transform driver, the tools and the tests hand them around:
// rows of exactly `width` samples, not premultiplied.
#include <vector>

#include "platform/dxtrans/dxtrans.h"

namespace platform::dxtrans {

struct Picture {
  LONG width = 0;
  LONG height = 0;
  std::vector<DXSAMPLE> samples;  // width × height, row by row from the top

  DXSAMPLE& at(LONG x, LONG y) { return samples[static_cast<std::size_t>(y) * width + x]; }
  const DXSAMPLE& at(LONG x, LONG y) const { return samples[static_cast<std::size_t>(y) * width + x]; }
  friend bool operator==(const Picture&, const Picture&) = default;
};

}  // namespace platform::dxtrans
