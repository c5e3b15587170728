// The fast render path: per-triangle set-up spread over the thread pool in
// chunks (kept in submission order), triangles binned into bands of rows, and
// the bands drawn in parallel, each visiting its triangles in submission
// order. Within a row the covered span is found exactly from the integer edge
// functions and the edge values step by whole integers, so every pixel sees
// the same values, in the same order of triangles, as on the reference path.
#include <algorithm>

#include "platform/d3d9/RasterSetup.h"
#include "platform/d3d9/ThreadPool.h"

namespace platform::d3d9 {
namespace {

constexpr int kBandRows = 16;
constexpr int kSetupChunk = 256;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Narrows [lo, hi] to the pixels of row py that edge `e` keeps.
void NarrowToEdge(const Edge& e, int py, std::int64_t& lo, std::int64_t& hi) {
  std::int64_t k = e.b * py + e.c + e.bias;  // inside: a·px + k >= 0
  if (e.a > 0)
    lo = std::max(lo, CeilDiv(-k, e.a));
  else if (e.a < 0)
    hi = std::min(hi, FloorDiv(k, -e.a));
  else if (k < 0)
    hi = lo - 1;
}

void DrawRows(const TriangleSetup& t, int rowBegin, int rowEnd, const RasterState& state, const RasterTarget& target,
              const PixelProgram& program) {
  for (int py = std::max(t.minY, rowBegin); py <= std::min(t.maxY, rowEnd - 1); ++py) {
    std::int64_t lo = t.minX, hi = t.maxX;
    for (const Edge& e : t.edge) NarrowToEdge(e, py, lo, hi);
    if (lo > hi) continue;
    std::int64_t e0 = t.edge[0].At(lo, py), e1 = t.edge[1].At(lo, py), e2 = t.edge[2].At(lo, py);
    for (std::int64_t px = lo; px <= hi; ++px) {
      ShadePixel(t, static_cast<int>(px), py, e0, e1, e2, state, target, program);
      e0 += t.edge[0].a;
      e1 += t.edge[1].a;
      e2 += t.edge[2].a;
    }
  }
}

}  // namespace

void RasterizeFast(std::span<const ClipVertex> vertices, std::span<const Triangle> triangles,
                   const RasterState& state, const RasterTarget& target, const PixelProgram& program) {
  int chunks = static_cast<int>((triangles.size() + kSetupChunk - 1) / kSetupChunk);
  std::vector<std::vector<TriangleSetup>> setups(chunks);
  ParallelFor(chunks, [&](int c) {
    auto begin = triangles.begin() + static_cast<std::ptrdiff_t>(c) * kSetupChunk;
    auto end = std::min(begin + kSetupChunk, triangles.end());
    for (auto it = begin; it != end; ++it) SetUpTriangle(vertices, *it, state, target, setups[c]);
  });

  int bands = (target.colour->height() + kBandRows - 1) / kBandRows;
  std::vector<std::vector<const TriangleSetup*>> binned(bands);
  for (const auto& chunk : setups)
    for (const TriangleSetup& t : chunk)
      for (int b = t.minY / kBandRows; b <= t.maxY / kBandRows; ++b) binned[b].push_back(&t);

  ParallelFor(bands, [&](int b) {
    for (const TriangleSetup* t : binned[b]) DrawRows(*t, b * kBandRows, (b + 1) * kBandRows, state, target, program);
  });
}

}  // namespace platform::d3d9
