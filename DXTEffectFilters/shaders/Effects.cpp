// The C++ twins of the functions of Effects.fx, in the same order and
// statement by statement: the vertex twins, and the registration of all the
// effect's twins (the pixel twins are in the files named in Effects.h). The
// device runs them for the passes that compile them (platform/d3dx9/hlsl.h).
#include "DXTEffectFilters/shaders/Effects.h"

using platform::d3d9::VertexInput;
using platform::d3d9::VertexOutput;
using platform::hlsl::float2;
using platform::hlsl::float3;
using platform::hlsl::float3x3;
using platform::hlsl::float4;

// Packs the lit outputs into texture coordinate slots 0 to 3: tex padded with zeros, the three
// vectors with w = 0.
VertexOutput Effects::LitVertex(float4 position, float2 tex, float3 light, float3 halfway, float3 normal) {
  VertexOutput o;
  o.Position = position;
  o.TexCoord[0] = float4(tex, 0, 0);
  o.TexCoord[1] = float4(light, 0);
  o.TexCoord[2] = float4(halfway, 0);
  o.TexCoord[3] = float4(normal, 0);
  return o;
}

// A zero component becomes 0.01, so the tangent frame built from it never normalizes a zero
// vector: a point exactly at the centre gives (0.01, 0.01).
float2 Effects::CentreOffset(float3 p) const {
  float2 g = float2(p.x - gCentrePointX, p.y - gCentrePointY);
  if (g.x == 0) g.x = 0.01f;
  if (g.y == 0) g.y = 0.01f;
  return g;
}

// Only points at a distance d from the centre (at z = 0.1) within [gSemiDiagonalRange,
// gSemiDiagonalRange + gRange] move; elsewhere s and k stay 0, z is unchanged and the frame is
// flat, with normal (0, 0, 1).
Effects::Surface Effects::ShockWave(float3 p, float a) const {
  float d = distance(p, float3(gCentrePointX, gCentrePointY, 0.1f));
  float s = 0;
  float k = 0;
  if (gSemiDiagonalRange <= d && d <= gSemiDiagonalRange + gRange) {
    // With a = 0.5, gWaveLengthFactor = 2 and d 0.25 past the inner range, theta = (0.25 + 0.5) *
    // 2 = 1.5.
    float theta = (d - gSemiDiagonalRange + a) * gWaveLengthFactor;
    s = sin(theta);
    k = cos(theta);
  }
  Surface o;
  o.Position = float3(p.x, p.y, p.z + a * k);
  o.Tangent = normalize(float3(1, 0, a * 0.1f * s * p.x / d));
  o.Binormal = normalize(float3(0, 1, a * 0.1f * s * p.y / d));
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

// t is the time left after the wave's travel delay over distance r; only points with 0 < t <
// gTimeLimit move. The amplitude f falls with both t and r, and 1 - k is never negative, so f
// alone sets the sign of the lift.
Effects::Surface Effects::TrailingWaves(float3 p, float a) const {
  float r = distance(p, float3(gCentrePointX, gCentrePointY, 0.1f));
  float t = gTime - gWaveLengthInv * r;
  float s = 0;
  float k = 0;
  float f = 0;
  if (0 < t && t < gTimeLimit) {
    s = sin(gSourceFreq * t);
    k = cos(gSourceFreq * t);
    f = 0.5f * a * (exp(-gSourceDecay * t) - gSourceDecayLimit) * exp(-r * gEnergyLoss * gWaveLengthInv);
  }
  Surface o;
  o.Position = float3(p.x, p.y, p.z + f * (1 - k));
  float2 g = CentreOffset(p);
  o.Tangent = normalize(float3(g.y, -g.x, 0));
  o.Binormal = normalize(float3(g.x, g.y, r * f * s));
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

Effects::Surface Effects::Flutter(float3 p) const {
  Surface o;
  // The lift scales with (p.x + 2) / 10: zero at p.x = -2, the full gFlutterParam times the sine
  // at p.x = 8.
  o.Position = float3(p.x, p.y, p.z + gFlutterParam * sin((p.x + 25 * gProgress) * 7 * 0.6366197f) * (p.x + 2) / 10);
  float2 g = CentreOffset(p);
  o.Tangent = normalize(float3(g.y, -g.x, 0));
  o.Binormal = normalize(float3(g.x, g.y, 0));
  // Tangent and binormal both lie in the xy plane and are perpendicular, so this normal is (0, 0,
  // 1) at every point.
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

VertexOutput Effects::LitVertexOf(Surface s, float2 tex, float3 c) const {
  float4 position = mul(gWorldViewProj, float4(s.Position, 1));
  // The w = 0 makes the world transform act without translation on the displaced position.
  float3 L = gLightVector.get().xyz() - mul(gWorldTransform, float4(s.Position, 0)).xyz();
  // Not a normalization unless c is the origin: with c = (0, 0, 0) L becomes unit length, while
  // with (0, 0, 0.1) it is divided by its distance to that point.
  L = L / distance(L, c);
  float3 H = normalize(L + float3(0, 0, 10));
  float3x3 basis = float3x3(s.Tangent, s.Binormal, s.Normal);
  // As in HLSL, the matrix rows are tangent, binormal and normal, so the products give the light
  // and halfway vectors in the surface's tangent space.
  return LitVertex(position, tex, mul(basis, L), mul(basis, H), normalize(mul(basis, s.Normal)));
}

VertexOutput Effects::RippleVS(const VertexInput& in) const {
  // x is scaled by gFAR before displacement, as in every vertex twin here.
  float3 p = float3(in.Position.x * gFAR, in.Position.y, in.Position.z);
  return LitVertexOf(ShockWave(p, gAmplitudeFactor), in.TexCoord[0].xy(), float3(0, 0, 0));
}

VertexOutput Effects::ManyRipplesVS(const VertexInput& in) const {
  float3 p = float3(in.Position.x * gFAR, in.Position.y, in.Position.z);
  return LitVertexOf(TrailingWaves(p, gAmplitudeFactor), in.TexCoord[0].xy(), float3(0, 0, 0.1f));
}

VertexOutput Effects::FlagFlutterVS(const VertexInput& in) const {
  float3 p = float3(in.Position.x * gFAR, in.Position.y, in.Position.z);
  return LitVertexOf(Flutter(p), in.TexCoord[0].xy(), float3(0, 0, 0.1f));
}

VertexOutput Effects::ShapeWarpVS(const VertexInput& in) const {
  // Depth comes from the second texture coordinate set, not the position. With z = -1,
  // gMaxWarpHeight = 0.6 and gWarpParam = 0.5, zw = -0.7; with z = -0.2 and gWarpParam = 0 it
  // would be 0.4, which the min clamps to 0.
  float z = in.TexCoord[1].x;
  float w = gWarpParam;
  float zw = 0;
  if (z < 0) zw = z + gMaxWarpHeight * (1 - w);
  zw = min(zw, 0.0f);
  float3 p = float3(in.Position.x * gFAR, in.Position.y, zw);
  float bend = 0;
  // The guard keeps bend at 0 when gMaxWarpHeight is 0, and the normal then stays (0, 0, 1).
  if (gMaxWarpHeight != 0) bend = abs(zw) / abs(gMaxWarpHeight);
  float4 position = mul(gWorldViewProj, float4(p, 1));
  float3 L = gLightVector.get().xyz() - mul(gWorldTransform, float4(p, 0)).xyz();
  L = L / distance(L, float3(0, 0, 16));
  float3 halfway = normalize(L + float3(0, 0, 10));
  float3 normal = normalize(lerp(float3(0, 0, 1), in.Normal, bend));
  // Unlike LitVertexOf, no tangent basis is applied and L is divided by its distance to (0, 0,
  // 16).
  return LitVertex(position, in.TexCoord[0].xy(), L, halfway, normal);
}

// Only the position and the first texture coordinate are set; the other outputs keep
// VertexOutput's defaults.
VertexOutput Effects::FlatVS(const VertexInput& in) const {
  VertexOutput o;
  o.Position = mul(gWorldViewProj, float4(in.Position.x * gFAR, in.Position.y, in.Position.z, 1));
  o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
  return o;
}

// The vertex twins join the four pixel lists from the other files; creating the effect fails if a
// compiled function has no entry here.
ZORAL_SHADER_TWINS(Effects,
                   platform::hlsl::TwinList<Effects>{ZORAL_TWIN(Effects, RippleVS),
                                                     ZORAL_TWIN(Effects, ManyRipplesVS),
                                                     ZORAL_TWIN(Effects, FlagFlutterVS),
                                                     ZORAL_TWIN(Effects, ShapeWarpVS),
                                                     ZORAL_TWIN(Effects, FlatVS)},
                   Effects::OnePassTwins(),
                   Effects::MedianTwins(),
                   Effects::MedianAgainTwins(),
                   Effects::PosterizeTwins())
