// The C++ twins of the pixel shaders of Effects.fx's one-pass techniques (the
// lit ones, the shape warp, the edge detection and the sepia tone), in the
// source's order and statement by statement (see Effects.cpp).
#include "DXTEffectFilters/shaders/Effects.h"

using platform::hlsl::PixelLanes;
using platform::hlsl::vec2;
using platform::hlsl::vec3;
using platform::hlsl::vec4;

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

platform::hlsl::TwinList<Effects> Effects::OnePassTwins() {
  return {ZORAL_LANE_TWIN(Effects, LitPS),
          ZORAL_LANE_TWIN(Effects, ShapeWarpPS),
          ZORAL_LANE_TWIN(Effects, EdgeDetectPS),
          ZORAL_LANE_TWIN(Effects, SepiaPS)};
}
