#pragma once
// The per-triangle set-up and the per-pixel step that both render paths share.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/d3d9/Rasterizer.h"

namespace platform::d3d9 {

// Sub-pixel precision of snapped vertex positions: 1/256 pixel.
inline constexpr int kSubPixelBits = 8;

// a / b rounded down and up, for b > 0.
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// One edge function E(px, py) = a·px + b·py + c of pixel (px, py) (its centre
// at px + 0.5, py + 0.5), exact in integers. A pixel with E = 0 belongs to the
// triangle only on a top or left edge: `bias` is 0 there and −1 elsewhere, so a
// pixel is inside when E + bias >= 0.
struct Edge {
  std::int64_t a, b, c;
  std::int64_t bias;
  std::int64_t At(std::int64_t px, std::int64_t py) const { return a * px + b * py + c; }
};

// A vertex on the screen: its position snapped to 1/256 pixel, z after the
// viewport's depth range, and 1/w.
struct ScreenVertex {
  std::int64_t x, y;
  float z, q;
};

// Projects clip position `p` (x, y, z, w) through the viewport; false when
// the vertex cannot be drawn (w not positive, off every screen, z not
// finite), which drops its triangles.
bool ProjectVertex(const float p[4], const D3DVIEWPORT9& viewport, ScreenVertex& out);

// A screen triangle's coverage: clockwise on screen (y down), its three edges
// opposite its three vertices, its pixel bounds clipped to the viewport and
// target.
struct TriangleShape {
  // Filled by ShapeTriangle; left uninitialised until then, as thousands are
  // made per draw.
  TriangleShape() {}

  Edge edge[3];
  int minX, maxX, minY, maxY;
  double invArea;
};

// The edge from a to b (inside on its right, y down).
inline Edge MakeEdge(const ScreenVertex& a, const ScreenVertex& b) {
  constexpr std::int64_t one = 1 << kSubPixelBits, half = one / 2;
  std::int64_t dx = b.x - a.x, dy = b.y - a.y;
  Edge e;
  e.a = -dy * one;
  e.b = dx * one;
  e.c = dx * (half - a.y) - dy * (half - a.x);
  bool topLeft = dy < 0 || (dy == 0 && dx > 0);
  e.bias = topLeft ? 0 : -1;
  return e;
}

// The shape of triangle (v0, v1, v2); false when it is degenerate, culled or
// covers no pixel centre of the viewport. `swapped`: v1 and v2 change places
// to make it clockwise.
inline bool ShapeTriangle(const ScreenVertex& v0, const ScreenVertex& v1, const ScreenVertex& v2, const RasterState& state,
                   const RasterTarget& target, TriangleShape& shape, bool& swapped) {
  const D3DVIEWPORT9& vp = state.viewport;
  const ScreenVertex* s[3] = {&v0, &v1, &v2};
  std::int64_t area = (s[1]->x - s[0]->x) * (s[2]->y - s[0]->y) - (s[1]->y - s[0]->y) * (s[2]->x - s[0]->x);
  if (area == 0) return false;
  // Positive area is clockwise on screen (y down).
  if (state.cull == D3DCULL_CCW && area < 0) return false;
  if (state.cull == D3DCULL_CW && area > 0) return false;
  swapped = area < 0;
  if (swapped) {
    std::swap(s[1], s[2]);
    area = -area;
  }

  std::int64_t minX = std::min({s[0]->x, s[1]->x, s[2]->x}), maxX = std::max({s[0]->x, s[1]->x, s[2]->x});
  std::int64_t minY = std::min({s[0]->y, s[1]->y, s[2]->y}), maxY = std::max({s[0]->y, s[1]->y, s[2]->y});
  constexpr std::int64_t one = 1 << kSubPixelBits, half = one / 2;
  // Pixels whose centres lie within the snapped bounds, within the viewport and target.
  std::int64_t x0 = std::max<std::int64_t>(-FloorDiv(-(minX - half), one), vp.X);
  std::int64_t x1 = std::min<std::int64_t>(FloorDiv(maxX - half, one), std::int64_t{vp.X} + vp.Width - 1);
  std::int64_t y0 = std::max<std::int64_t>(-FloorDiv(-(minY - half), one), vp.Y);
  std::int64_t y1 = std::min<std::int64_t>(FloorDiv(maxY - half, one), std::int64_t{vp.Y} + vp.Height - 1);
  x1 = std::min<std::int64_t>(x1, target.colour->width() - 1);
  y1 = std::min<std::int64_t>(y1, target.colour->height() - 1);
  if (x0 > x1 || y0 > y1) return false;

  shape.edge[0] = MakeEdge(*s[1], *s[2]);
  shape.edge[1] = MakeEdge(*s[2], *s[0]);
  shape.edge[2] = MakeEdge(*s[0], *s[1]);
  shape.minX = static_cast<int>(x0);
  shape.maxX = static_cast<int>(x1);
  shape.minY = static_cast<int>(y0);
  shape.maxY = static_cast<int>(y1);
  shape.invArea = 1.0 / static_cast<double>(area);
  return true;
}

// A screen triangle ready to draw: its shape and per vertex z, 1/w and
// varyings × 1/w.
struct TriangleSetup : TriangleShape {
  float z[3];
  float q[3];
  float vq[3][kMaxVaryings * 4];
};

// Whether every component of a clip position is finite: triangles with a
// vertex that is not are dropped.
bool Finite(const hlsl::float4& position);
// The clip planes (one bit each) that clip position `position` lies outside
// of; a triangle whose vertices lie inside all of them is not clipped.
int OutsidePlanes(const hlsl::float4& position);

// Clips, projects, snaps and culls triangle `t`; appends 0, 1 or more
// triangles (a clipped triangle is a fan).
void SetUpTriangle(std::span<const ClipVertex> vertices, const Triangle& t, const RasterState& state,
                   const RasterTarget& target, std::vector<TriangleSetup>& out);

// Whether a pixel at depth `incoming` passes the depth test `func` over `stored`.
inline bool DepthPasses(DWORD func, std::uint16_t incoming, std::uint16_t stored) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return incoming < stored;
    case D3DCMP_EQUAL: return incoming == stored;
    case D3DCMP_LESSEQUAL: return incoming <= stored;
    case D3DCMP_GREATER: return incoming > stored;
    case D3DCMP_NOTEQUAL: return incoming != stored;
    case D3DCMP_GREATEREQUAL: return incoming >= stored;
    default: return true;
  }
}

// Everything after coverage for pixel (px, py), given its three edge values.
void ShadePixel(const TriangleSetup& t, int px, int py, std::int64_t e0, std::int64_t e1, std::int64_t e2,
                const RasterState& state, const RasterTarget& target, const PixelProgram& program);

void RasterizeFast(std::size_t vertexCount, const VertexStage& stage, std::span<const Triangle> triangles,
                   RasterState state, const RasterTarget& target, const PixelProgram& program, const StageKey* key);

}  // namespace platform::d3d9
