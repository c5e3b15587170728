#include "platform/d3d9/RowBands.h"

#include <algorithm>

#include "platform/d3d9/D3DControl.h"
#include "platform/d3d9/ThreadPool.h"

namespace platform::d3d9 {

void ForEachRow(int y0, int y1, const std::function<void(int)>& row) {
  // 32 rows of a frame are some 100 KB: enough to outweigh handing a band to
  // another thread, and bands enough to share out.
  constexpr int kBand = 32;
  if (CurrentRenderPath() == RenderPath::Reference || y1 - y0 <= kBand) {
    for (int y = y0; y < y1; ++y) row(y);
    return;
  }
  ParallelFor((y1 - y0 + kBand - 1) / kBand, [&](int band) {
    const int end = std::min(y1, y0 + (band + 1) * kBand);
    for (int y = y0 + band * kBand; y < end; ++y) row(y);
  });
}

}  // namespace platform::d3d9
