/*
 * Draws triangles by the reference path, or hands the draw to RasterizeFast when SSE2 is built in
 * and the fast path is asked for. Rasterize applies the pending fills, shades every vertex, trims
 * the varyings to those in use, then takes each triangle through SetUpTriangle. SetUpTriangle
 * rejects non-finite positions, clips against six planes, splits the polygon into a fan and
 * projects, snaps and culls each piece. RasterizeReference tests every pixel of each piece's
 * bounds against its three edge functions and passes covered pixels to ShadePixel.
 */
#include "platform/d3d9/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/FloatControl.h"
#include "platform/d3d9/RasterSetup.h"

namespace platform::d3d9 {
namespace {

// Clipping keeps 0 <= z <= w and, as a guard band far outside the viewport,
// |x|, |y| <= kGuardBand · w: snapped screen positions then stay far inside
// the range where the integer edge functions are exact.
constexpr float kGuardBand = 4.0f;
// Screen positions beyond this (in pixels) are never reached after clipping;
// a vertex there is dropped rather than converted.
constexpr float kScreenLimit = 1 << 20;

// A polygon corner during clipping: clip position plus varyings, of which only the first `floats`
// are meaningful.
struct PolygonVertex {
  float p[4];
  float v[kMaxVaryings * 4];
};

// Signed distance to clip plane `plane`; a value >= 0 is inside. Planes 0 and 1 keep 0 <= z <= w,
// and 2 to 5 are the guard band; for example w = 1, x = 5 gives 4 − 5 = −1 on plane 3, outside.
[[gnu::always_inline]] inline float PlaneDistance(const PolygonVertex& a, int plane) {
  const float x = a.p[0], y = a.p[1], z = a.p[2], w = a.p[3];
  switch (plane) {
    case 0: return z;
    case 1: return w - z;
    case 2: return x + kGuardBand * w;
    case 3: return kGuardBand * w - x;
    case 4: return y + kGuardBand * w;
    default: return kGuardBand * w - y;
  }
}
// Plane indices 0 .. 5; OutsidePlanes uses each index as its bit.
constexpr int kPlanes = 6;

// Sutherland–Hodgman against one plane; `count` vertices in `in`.
int ClipAgainst(const PolygonVertex* in, int count, int plane, int floats, PolygonVertex* out) {
  // Each edge a→b emits a when inside and the crossing point when the edge changes side, so one
  // pass adds at most one vertex; a triangle after six planes has at most 9, the size of the
  // arrays in SetUpTriangle.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const PolygonVertex& a = in[i];
    const PolygonVertex& b = in[(i + 1) % count];
    float da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
    if (da >= 0) out[n++] = a;
    if ((da >= 0) != (db >= 0)) {
      // The signs of da and db differ here, so da − db is non-zero and t lies in [0, 1].
      float t = da / (da - db);
      PolygonVertex& c = out[n++];
      for (int k = 0; k < 4; ++k) c.p[k] = a.p[k] + (b.p[k] - a.p[k]) * t;
      for (int k = 0; k < floats; ++k) c.v[k] = a.v[k] + (b.v[k] - a.v[k]) * t;
    }
  }
  return n;
}

// A screen coordinate (|v| < kScreenLimit) in 1/256 pixel, rounded half away
// from zero: exact in double, without a call into the maths library.
[[gnu::always_inline]] inline std::int64_t Snap(float v) {
  // For example 10.3 px gives 2636.8, plus 0.5 and truncated, 2637.
  double d = static_cast<double>(v) * (1 << kSubPixelBits);
  return static_cast<std::int64_t>(d >= 0 ? d + 0.5 : d - 0.5);
}


// Projects one fan triangle and appends its set-up, or nothing when a vertex cannot be projected
// or ShapeTriangle rejects it.
void EmitTriangle(const PolygonVertex& pa, const PolygonVertex& pb, const PolygonVertex& pc, const RasterState& state,
                  const RasterTarget& target, std::vector<TriangleSetup>& out) {
  const PolygonVertex* src[3] = {&pa, &pb, &pc};
  ScreenVertex s[3];
  for (int i = 0; i < 3; ++i)
    if (!ProjectVertex(src[i]->p, state.viewport, s[i])) return;
  TriangleShape shape;
  bool swapped = false;
  if (!ShapeTriangle(s[0], s[1], s[2], state, target, shape, swapped)) return;
  // ShapeTriangle swapped only its own pointers, so the vertices are swapped here too, keeping z,
  // q and varyings of vertex i opposite edge i.
  if (swapped) {
    std::swap(s[1], s[2]);
    std::swap(src[1], src[2]);
  }
  TriangleSetup& t = out.emplace_back();
  static_cast<TriangleShape&>(t) = shape;
  for (int i = 0; i < 3; ++i) {
    t.z[i] = s[i].z;
    t.q[i] = s[i].q;
    // Varyings are stored times 1/w; ShadePixel divides by the interpolated 1/w for
    // perspective-correct values.
    for (int k = 0; k < state.varyingFloats; ++k) t.vq[i][k] = src[i]->v[k] * s[i].q;
  }
}

void RasterizeReference(std::span<const ClipVertex> vertices, std::span<const Triangle> triangles,
                        const RasterState& state, const RasterTarget& target, const PixelProgram& program) {
  // Cleared per triangle but reused, so its storage is kept between triangles.
  std::vector<TriangleSetup> setups;
  for (const Triangle& tri : triangles) {
    setups.clear();
    SetUpTriangle(vertices, tri, state, target, setups);
    for (const TriangleSetup& t : setups) {
      for (int py = t.minY; py <= t.maxY; ++py) {
        for (int px = t.minX; px <= t.maxX; ++px) {
          std::int64_t e0 = t.edge[0].At(px, py), e1 = t.edge[1].At(px, py), e2 = t.edge[2].At(px, py);
          // The bias applies the top-left rule; the unbiased values go on as weights.
          if (e0 + t.edge[0].bias < 0 || e1 + t.edge[1].bias < 0 || e2 + t.edge[2].bias < 0) continue;
          ShadePixel(t, px, py, e0, e1, e2, state, target, program);
        }
      }
    }
  }
}

}  // namespace

bool ProjectVertex(const float p[4], const D3DVIEWPORT9& vp, ScreenVertex& out) {
  // The negated test also drops a NaN w.
  if (!(p[3] > 0.0f)) return false;
  float nx = p[0] / p[3], ny = p[1] / p[3], nz = p[2] / p[3];
  // For example X = 0, Width = 640 and nx = 0 give sx = 320; y is flipped, so ny = 1 is the
  // viewport's top.
  float sx = static_cast<float>(vp.X) + (nx + 1.0f) * (static_cast<float>(vp.Width) * 0.5f);
  float sy = static_cast<float>(vp.Y) + (1.0f - ny) * (static_cast<float>(vp.Height) * 0.5f);
  // Written negated so that a NaN sx or sy also drops the vertex.
  if (!(std::fabs(sx) < kScreenLimit && std::fabs(sy) < kScreenLimit) || !std::isfinite(nz)) return false;
  out.x = Snap(sx);
  out.y = Snap(sy);
  out.z = vp.MinZ + nz * (vp.MaxZ - vp.MinZ);
  out.q = 1.0f / p[3];
  return true;
}


int OutsidePlanes(const hlsl::float4& position) {
  PolygonVertex v;
  v.p[0] = position.x, v.p[1] = position.y, v.p[2] = position.z, v.p[3] = position.w;
  int outside = 0;
  for (int plane = 0; plane < kPlanes; ++plane)
    if (!(PlaneDistance(v, plane) >= 0)) outside |= 1 << plane;
  return outside;
}

bool Finite(const hlsl::float4& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
}

void SetUpTriangle(std::span<const ClipVertex> vertices, const Triangle& t, const RasterState& state,
                   const RasterTarget& target, std::vector<TriangleSetup>& out) {
  const ClipVertex* v[3] = {&vertices[t.v[0]], &vertices[t.v[1]], &vertices[t.v[2]]};
  if (!Finite(v[0]->position) || !Finite(v[1]->position) || !Finite(v[2]->position)) return;

  PolygonVertex polygon[3 + kPlanes], scratch[3 + kPlanes];
  int floats = state.varyingFloats;
  for (int i = 0; i < 3; ++i) {
    const hlsl::float4& p = v[i]->position;
    polygon[i].p[0] = p.x, polygon[i].p[1] = p.y, polygon[i].p[2] = p.z, polygon[i].p[3] = p.w;
    std::copy_n(v[i]->varyings, floats, polygon[i].v);
  }
  int count = 3;
  // A plane with every vertex inside is skipped, so an unclipped triangle keeps its vertices
  // unchanged; the loop stops once nothing is left.
  for (int plane = 0; plane < kPlanes && count > 0; ++plane) {
    bool inside = true;
    for (int i = 0; i < count && inside; ++i) inside = PlaneDistance(polygon[i], plane) >= 0;
    if (inside) continue;
    count = ClipAgainst(polygon, count, plane, floats, scratch);
    std::copy_n(scratch, count, polygon);
  }
  // A fan from polygon[0]; fewer than three vertices emit nothing.
  for (int i = 1; i + 1 < count; ++i) EmitTriangle(polygon[0], polygon[i], polygon[i + 1], state, target, out);
}

void ShadePixel(const TriangleSetup& t, int px, int py, std::int64_t e0, std::int64_t e1, std::int64_t e2,
                const RasterState& state, const RasterTarget& target, const PixelProgram& program) {
  // Edge value times invArea is the weight of the opposite vertex; the three weights sum to 1 and
  // are never negative inside the triangle.
  float b0 = static_cast<float>(static_cast<double>(e0) * t.invArea);
  float b1 = static_cast<float>(static_cast<double>(e1) * t.invArea);
  float b2 = static_cast<float>(static_cast<double>(e2) * t.invArea);

  std::uint16_t* depth = nullptr;
  std::uint16_t d = 0;
  // The depth buffer is read only when it exists and testing or writing is on; a failed test
  // returns before the pixel program runs.
  if (target.depth && (state.depthTest || state.depthWrite)) {
    depth = reinterpret_cast<std::uint16_t*>(target.depth->Row(py)) + px;
    d = DepthValue(b0 * t.z[0] + b1 * t.z[1] + b2 * t.z[2]);
    if (state.depthTest && !DepthPasses(state.depthFunc, d, *depth)) return;
  }

  float rq = 1.0f / (b0 * t.q[0] + b1 * t.q[1] + b2 * t.q[2]);
  PixelInput in;  // the varyings no vertex sets stay +0
  auto at = [&](int k) { return (b0 * t.vq[0][k] + b1 * t.vq[1][k] + b2 * t.vq[2][k]) * rq; };
  for (int i = 0; i < state.varyingFloats / 4; ++i) {
    hlsl::float4& v = in.TexCoord[i];
    v.x = at(4 * i);
    v.y = at(4 * i + 1);
    v.z = at(4 * i + 2);
    v.w = at(4 * i + 3);
  }
  hlsl::float4 c = program.Run(in);

  std::uint8_t* out = target.colour->Row(py) + static_cast<std::ptrdiff_t>(px) * 4;
  out[0] = ChannelByte(c.b);
  out[1] = ChannelByte(c.g);
  out[2] = ChannelByte(c.r);
  // For X8R8G8B8 the alpha byte is always 255, whatever the program returns.
  out[3] = target.colour->format() == D3DFMT_X8R8G8B8 ? 255 : ChannelByte(c.a);
  // Depth is stored only after the colour is written, and only when writing is on.
  if (depth && state.depthWrite) *depth = d;
}

// Trailing varyings that are +0 in every vertex interpolate to +0 (weights
// are never negative), so they are left at +0 instead of being interpolated.
int UsedVaryingFloats(std::span<const ClipVertex> vertices) {
  int used = 0;
  for (const ClipVertex& v : vertices)
    for (int k = kMaxVaryings * 4 - 1; k >= used; --k) {
      std::uint32_t bits;
      std::memcpy(&bits, &v.varyings[k], sizeof bits);
      if (bits != 0) {
        used = k + 1;
        break;
      }
    }
  // Rounds up to whole varyings: 5 used floats give 8.
  return (used + 3) / 4 * 4;
}

void Rasterize(std::size_t vertexCount, const VertexStage& stage, std::span<const Triangle> triangles,
               RasterState state, const RasterTarget& target, const PixelProgram& program, RenderPath path,
               const StageKey* key) {
  // Lives until Rasterize returns, so it covers either path.
  const IeeeFloatControl control;
#if defined(__SSE2__)
  // Returns straight away, so the fills and vertex shading below belong to the reference path
  // only.
  if (path == RenderPath::Fast)
    return RasterizeFast(vertexCount, stage, triangles, state, target, program, key);
#else
  (void)path;  // the fast path is written for SSE2
  (void)key;
#endif
  // Pending fills cover the whole images and come before any triangle is drawn.
  if (target.colourFill) FillRows(*target.colour, 0, target.colour->height(), *target.colourFill);
  if (target.depthFill) FillRows(*target.depth, 0, target.depth->height(), *target.depthFill);
  std::vector<ClipVertex> shaded(vertexCount);
  stage(0, vertexCount, shaded.data());
  // `state` is a copy, so the caller's varyingFloats is unchanged.
  state.varyingFloats = UsedVaryingFloats(shaded);
  RasterizeReference(shaded, triangles, state, target, program);
}

}  // namespace platform::d3d9
