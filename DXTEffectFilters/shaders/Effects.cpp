// The C++ twins of the functions of Effects.fx, in the same order and
// statement by statement. The device runs them for the passes that compile
// them (platform/d3dx9/hlsl.h).
#include "DXTEffectFilters/shaders/Effects.h"

using platform::d3d9::PixelInput;
using platform::d3d9::VertexInput;
using platform::d3d9::VertexOutput;
using platform::hlsl::float2;
using platform::hlsl::float3;
using platform::hlsl::float3x3;
using platform::hlsl::float4;
using platform::hlsl::PixelLanes;
using platform::hlsl::vec2;
using platform::hlsl::vec3;
using platform::hlsl::vec4;

VertexOutput Effects::LitVertex(float4 position, float2 tex, float3 light, float3 halfway, float3 normal) {
  VertexOutput o;
  o.Position = position;
  o.TexCoord[0] = float4(tex, 0, 0);
  o.TexCoord[1] = float4(light, 0);
  o.TexCoord[2] = float4(halfway, 0);
  o.TexCoord[3] = float4(normal, 0);
  return o;
}

float2 Effects::CentreOffset(float3 p) const {
  float2 g = float2(p.x - gCentrePointX, p.y - gCentrePointY);
  if (g.x == 0) g.x = 0.01f;
  if (g.y == 0) g.y = 0.01f;
  return g;
}

Effects::Surface Effects::ShockWave(float3 p, float a) const {
  float d = distance(p, float3(gCentrePointX, gCentrePointY, 0.1f));
  float s = 0;
  float k = 0;
  if (gSemiDiagonalRange <= d && d <= gSemiDiagonalRange + gRange) {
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
  o.Position = float3(p.x, p.y, p.z + gFlutterParam * sin((p.x + 25 * gProgress) * 7 * 0.6366197f) * (p.x + 2) / 10);
  float2 g = CentreOffset(p);
  o.Tangent = normalize(float3(g.y, -g.x, 0));
  o.Binormal = normalize(float3(g.x, g.y, 0));
  o.Normal = cross(o.Tangent, o.Binormal);
  return o;
}

VertexOutput Effects::LitVertexOf(Surface s, float2 tex, float3 c) const {
  float4 position = mul(gWorldViewProj, float4(s.Position, 1));
  float3 L = gLightVector.get().xyz() - mul(gWorldTransform, float4(s.Position, 0)).xyz();
  L = L / distance(L, c);
  float3 H = normalize(L + float3(0, 0, 10));
  float3x3 basis = float3x3(s.Tangent, s.Binormal, s.Normal);
  return LitVertex(position, tex, mul(basis, L), mul(basis, H), normalize(mul(basis, s.Normal)));
}

VertexOutput Effects::RippleVS(const VertexInput& in) const {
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
  float z = in.TexCoord[1].x;
  float w = gWarpParam;
  float zw = 0;
  if (z < 0) zw = z + gMaxWarpHeight * (1 - w);
  zw = min(zw, 0.0f);
  float3 p = float3(in.Position.x * gFAR, in.Position.y, zw);
  float bend = 0;
  if (gMaxWarpHeight != 0) bend = abs(zw) / abs(gMaxWarpHeight);
  float4 position = mul(gWorldViewProj, float4(p, 1));
  float3 L = gLightVector.get().xyz() - mul(gWorldTransform, float4(p, 0)).xyz();
  L = L / distance(L, float3(0, 0, 16));
  float3 halfway = normalize(L + float3(0, 0, 10));
  float3 normal = normalize(lerp(float3(0, 0, 1), in.Normal, bend));
  return LitVertex(position, in.TexCoord[0].xy(), L, halfway, normal);
}

VertexOutput Effects::FlatVS(const VertexInput& in) const {
  VertexOutput o;
  o.Position = mul(gWorldViewProj, float4(in.Position.x * gFAR, in.Position.y, in.Position.z, 1));
  o.TexCoord[0] = float4(in.TexCoord[0].xy(), 0, 0);
  return o;
}

// The pixel shaders are written over a lane type F: a branch of the source
// is a select of the same values.
template <class F>
vec4<F> Effects::LitPS(const PixelLanes<F>& in) const {
  vec2<F> tex = in.TexCoord[0].xy();
  vec3<F> normal = in.TexCoord[3].xyz();
  vec3<F> L = normalize(in.TexCoord[1].xyz());
  vec3<F> H = normalize(in.TexCoord[2].xyz());
  vec4<F> colour = tex2D(videoSampler, tex);
  F diffuse = dot(normal, L);
  F specular = pow(dot(normal, H), 32.0f);
  vec3<F> rgb = colour.rgb() * (0.45f * diffuse + 0.7f * specular);
  return vec4<F>(rgb, colour.a);
}

template <class F>
vec4<F> Effects::ShapeWarpPS(const PixelLanes<F>& in) const {
  vec2<F> tex = in.TexCoord[0].xy();
  vec3<F> light = in.TexCoord[1].xyz();
  vec3<F> normal = in.TexCoord[3].xyz();
  vec4<F> colour = tex2D(videoSampler, tex);
  F diffuse = clamp(max(0.0f, dot(normal, light)), 0.8f, 0.9f);
  vec3<F> rgb = colour.rgb() * diffuse;
  return vec4<F>(rgb, colour.a);
}

template <class F>
Effects::Neighbourhood<F> Effects::Around(const Sampler& s, vec2<F> tex) const {
  float h = gOffsetH;
  float v = gOffsetV;
  // c, l, r, t, b, tl, tr, bl, br, read in that order.
  return {tex2D(s, tex),
          tex2D(s, tex + vec2<F>(-h, 0)),
          tex2D(s, tex + vec2<F>(h, 0)),
          tex2D(s, tex + vec2<F>(0, v)),
          tex2D(s, tex + vec2<F>(0, -v)),
          tex2D(s, tex + vec2<F>(-h, v)),
          tex2D(s, tex + vec2<F>(h, v)),
          tex2D(s, tex + vec2<F>(-h, -v)),
          tex2D(s, tex + vec2<F>(h, -v))};
}

template <class F>
vec4<F> Effects::EdgeDetectPS(const PixelLanes<F>& in) const {
  vec2<F> tex = in.TexCoord[0].xy();
  Neighbourhood<F> n = Around(videoSampler, tex);
  vec3<F> gv = -(n.tl.rgb() + 2 * n.t.rgb() + n.tr.rgb()) + (n.bl.rgb() + 2 * n.b.rgb() + n.br.rgb());
  vec3<F> gh = -(n.tl.rgb() + 2 * n.l.rgb() + n.bl.rgb()) + (n.tr.rgb() + 2 * n.r.rgb() + n.br.rgb());
  vec3<F> m = sqrt(gv * gv + gh * gh);
  F grey = 1 - 0.333f * (m.r + m.g + m.b);
  vec3<F> rgb = lerp(n.c.rgb(), vec3<F>(grey, grey, grey), gInpaintParam) * vec3<F>(0.98f, 1.0f, 0.8f);
  return vec4<F>(rgb, 1);
}

template <class F>
vec4<F> Effects::SepiaPS(const PixelLanes<F>& in) const {
  vec4<F> s = tex2D(videoSampler, in.TexCoord[0].xy());
  vec3<F> yiq = mul(RgbToYiq, s.rgb());
  yiq.y = 0.1f;
  yiq.z = 0;
  vec3<F> rgb = mul(YiqToRgb, yiq) * 1.1f;
  return vec4<F>(rgb, 0.9f);
}

template <class F>
F Effects::Median9(const Neighbourhood<F>& n, float4 channel) {
  F top = Median3(dot(n.tl, channel), dot(n.t, channel), dot(n.tr, channel));
  F middle = Median3(dot(n.l, channel), dot(n.c, channel), dot(n.r, channel));
  F bottom = Median3(dot(n.bl, channel), dot(n.b, channel), dot(n.br, channel));
  return Median3(top, middle, bottom);
}

template <class F>
vec4<F> Effects::MedianRedPS(const PixelLanes<F>& in) const {
  Neighbourhood<F> n = Around(videoSampler, in.TexCoord[0].xy());
  return vec4<F>(Median9(n, float4(1, 0, 0, 0)), 0, 0, 1);
}

template <class F>
vec4<F> Effects::MedianGreenPS(const PixelLanes<F>& in) const {
  Neighbourhood<F> n = Around(videoSampler, in.TexCoord[0].xy());
  vec4<F> i = tex2D(intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(i.r, Median9(n, float4(0, 1, 0, 0)), 0, 1);
}

template <class F>
vec4<F> Effects::MedianBluePS(const PixelLanes<F>& in) const {
  Neighbourhood<F> n = Around(videoSampler, in.TexCoord[0].xy());
  vec4<F> i = tex2D(intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(i.r, i.g, Median9(n, float4(0, 0, 1, 0)), 1);
}

template <class F>
vec4<F> Effects::MedianRedAgainPS(const PixelLanes<F>& in) const {
  Neighbourhood<F> n = Around(intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(Median9(n, float4(1, 0, 0, 0)), n.c.g, n.c.b, 1);
}

template <class F>
vec4<F> Effects::MedianGreenAgainPS(const PixelLanes<F>& in) const {
  Neighbourhood<F> n = Around(intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(n.c.r, Median9(n, float4(0, 1, 0, 0)), n.c.b, 1);
}

template <class F>
vec4<F> Effects::MedianBlueAgainPS(const PixelLanes<F>& in) const {
  Neighbourhood<F> n = Around(intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(n.c.r, n.c.g, Median9(n, float4(0, 0, 1, 0)), 1);
}

template <class F>
vec4<F> Effects::CrossAverage(vec4<F> c, const Sampler& s, vec2<F> tex) const {
  float h = gOffsetH;
  float v = gOffsetV;
  vec4<F> l = tex2D(s, tex + vec2<F>(-h, 0));
  vec4<F> t = tex2D(s, tex + vec2<F>(0, v));
  vec4<F> r = tex2D(s, tex + vec2<F>(h, 0));
  vec4<F> b = tex2D(s, tex + vec2<F>(0, -v));
  return (c + l + t + r + b) * 0.2f;
}

template <class F>
vec4<F> Effects::PosterizeRedPS(const PixelLanes<F>& in) const {
  vec4<F> c = tex2D(videoSampler, in.TexCoord[0].xy());
  vec4<F> average = CrossAverage(c, videoSampler, in.TexCoord[0].xy());
  return vec4<F>(Level(average.r), c.g, c.b, 1);
}

template <class F>
vec4<F> Effects::PosterizeGreenPS(const PixelLanes<F>& in) const {
  vec4<F> c = tex2D(intermediateSampler, in.TexCoord[0].xy());
  vec4<F> average = CrossAverage(c, intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(c.r, Level(average.g), c.b, 1);
}

template <class F>
vec4<F> Effects::PosterizeBluePS(const PixelLanes<F>& in) const {
  vec4<F> c = tex2D(intermediateSampler, in.TexCoord[0].xy());
  vec4<F> average = CrossAverage(c, intermediateSampler, in.TexCoord[0].xy());
  return vec4<F>(c.r, c.g, Level(average.b), 1);
}

ZORAL_SHADER_TWINS(Effects,
                   ZORAL_TWIN(Effects, RippleVS),
                   ZORAL_TWIN(Effects, ManyRipplesVS),
                   ZORAL_TWIN(Effects, FlagFlutterVS),
                   ZORAL_TWIN(Effects, ShapeWarpVS),
                   ZORAL_TWIN(Effects, FlatVS),
                   ZORAL_LANE_TWIN(Effects, LitPS),
                   ZORAL_LANE_TWIN(Effects, ShapeWarpPS),
                   ZORAL_LANE_TWIN(Effects, EdgeDetectPS),
                   ZORAL_LANE_TWIN(Effects, SepiaPS),
                   ZORAL_LANE_TWIN(Effects, MedianRedPS),
                   ZORAL_LANE_TWIN(Effects, MedianGreenPS),
                   ZORAL_LANE_TWIN(Effects, MedianBluePS),
                   ZORAL_LANE_TWIN(Effects, MedianRedAgainPS),
                   ZORAL_LANE_TWIN(Effects, MedianGreenAgainPS),
                   ZORAL_LANE_TWIN(Effects, MedianBlueAgainPS),
                   ZORAL_LANE_TWIN(Effects, PosterizeRedPS),
                   ZORAL_LANE_TWIN(Effects, PosterizeGreenPS),
                   ZORAL_LANE_TWIN(Effects, PosterizeBluePS))
