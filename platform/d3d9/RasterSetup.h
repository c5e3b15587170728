#pragma once
// The per-triangle set-up and the per-pixel step that both render paths share.
#include <vector>

#include "platform/d3d9/Rasterizer.h"

namespace platform::d3d9 {

// Sub-pixel precision of snapped vertex positions: 1/256 pixel.
inline constexpr int kSubPixelBits = 8;

// One edge function E(px, py) = a·px + b·py + c of pixel (px, py) (its centre
// at px + 0.5, py + 0.5), exact in integers. A pixel with E = 0 belongs to the
// triangle only on a top or left edge: `bias` is 0 there and −1 elsewhere, so a
// pixel is inside when E + bias >= 0.
struct Edge {
  std::int64_t a, b, c;
  std::int64_t bias;
  std::int64_t At(std::int64_t px, std::int64_t py) const { return a * px + b * py + c; }
};

// A screen triangle ready to draw: clockwise on screen (y down), its three
// edges opposite its three vertices, its pixel bounds clipped to the viewport
// and target, and per vertex z (after the viewport's depth range), 1/w and
// varyings × 1/w.
struct TriangleSetup {
  // Filled by the set-up; left uninitialised until then, as thousands are
  // made per draw.
  TriangleSetup() {}

  Edge edge[3];
  int minX, maxX, minY, maxY;
  double invArea;
  float z[3];
  float q[3];
  float vq[3][kMaxVaryings * 4];
};

// Clips, projects, snaps and culls triangle `t`; appends 0, 1 or more
// triangles (a clipped triangle is a fan).
void SetUpTriangle(std::span<const ClipVertex> vertices, const Triangle& t, const RasterState& state,
                   const RasterTarget& target, std::vector<TriangleSetup>& out);

// Everything after coverage for pixel (px, py), given its three edge values.
void ShadePixel(const TriangleSetup& t, int px, int py, std::int64_t e0, std::int64_t e1, std::int64_t e2,
                const RasterState& state, const RasterTarget& target, const PixelProgram& program);

void RasterizeFast(std::span<const ClipVertex> vertices, std::span<const Triangle> triangles,
                   const RasterState& state, const RasterTarget& target, const PixelProgram& program);

}  // namespace platform::d3d9
