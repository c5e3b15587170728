#pragma once
// What the fast render path's set-up hands to its drawing of rows (SSE2
// only: elsewhere devices draw on the reference path).
#include "platform/d3d9/RasterSetup.h"

namespace platform::d3d9 {

// The per-pixel inputs of a triangle's corner: z, 1/w and varyings × 1/w.
struct Corner {
  float z, q;
  alignas(16) float vq[kMaxVaryings * 4];
};

// A triangle set up for drawing: its shape and its corners (in the order of
// the shape's edges: edge i lies opposite corner i).
struct FastTriangle : TriangleShape {
  // Left uninitialised, as TriangleShape: set-up fills every member of the
  // thousands it makes per draw.
  FastTriangle() {}

  const Corner* corner[3];
  bool small;  // IsSmall
};

// Small triangles are drawn by testing every pixel of their bounds, at most
// this many pixels wide.
inline constexpr int kMaxSmallWidth = 64;

// Whether a triangle is small: fewer than kMaxSmallWidth pixels wide, and
// every edge value its drawing computes fits in 32 bits with room to spare.
inline bool IsSmall(const TriangleShape& t) {
  if (t.maxX - t.minX >= kMaxSmallWidth) return false;
  constexpr std::int64_t limit = std::int64_t{1} << 30;
  // |E| over the bounds, widened by 7 columns and a row for the groups of four
  // computed beyond them, is at most |E(minX, minY)| + |a|·width + |b|·height.
  const std::int64_t width = t.maxX - t.minX + 7, height = t.maxY - t.minY + 1;
  for (const Edge& e : t.edge) {
    const std::int64_t a = std::abs(e.a), b = std::abs(e.b), corner = std::abs(e.At(t.minX, t.minY));
    if (a >= limit / 4 || b >= limit || corner >= limit) return false;
    if (a * width + b * height + corner >= limit - 1) return false;
  }
  return true;
}

class PixelQueue;

// What every triangle of a draw shares.
struct DrawContext {
  const RasterState& state;
  int varyings;  // whole varyings interpolated
  std::uint8_t* colourBits;
  std::int32_t colourPitch;
  std::uint8_t* depthBits;  // null when no depth is tested or written
  std::int32_t depthPitch;
  bool wide;  // rows of large triangles sixteen pixels at a time (AVX-512)
};

// Queues the pixels of rows rowBegin .. rowEnd - 1 that triangle `t` covers,
// in the order of the reference path, with their inputs, after the depth test
// (which writes their depth, as nothing shaded reads it).
void DrawTriangleRows(const FastTriangle& t, int rowBegin, int rowEnd, const DrawContext& cx, PixelQueue& queue);

}  // namespace platform::d3d9
