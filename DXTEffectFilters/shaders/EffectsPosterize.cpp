// The C++ twins of the pixel shaders of the posterize technique, in Effects.fx's
// order and statement by statement (see Effects.cpp).
#include "DXTEffectFilters/shaders/Effects.h"

using platform::hlsl::PixelLanes;
using platform::hlsl::vec2;
using platform::hlsl::vec4;

template <class F>
vec4<F> Effects::ReadAndCrossAverage(const Sampler& s, vec2<F> tex, vec4<F>& average) const {
  float h = gOffsetH;
  float v = gOffsetV;
  // c = tex2D(s, tex); then CrossAverage's l, t, r, b: tex2D(s, tex + float2(-h, 0)),
  // tex2D(s, tex + float2(0, v)), and so on.
  const auto [c, l, t, r, b] =
      tex2DAround(s, tex, h, v, Steps<Step{0, 0}, Step{-1, 0}, Step{0, 1}, Step{1, 0}, Step{0, -1}>{});
  average = (c + l + t + r + b) * 0.2f;
  return c;
}

template <class F>
vec4<F> Effects::PosterizeRedPS(const PixelLanes<F>& in) const {
  vec4<F> average;
  vec4<F> c = ReadAndCrossAverage(videoSampler, in.TexCoord[0].xy(), average);
  return vec4<F>(Level(average.r), c.g, c.b, 1);
}

template <class F>
vec4<F> Effects::PosterizeGreenPS(const PixelLanes<F>& in) const {
  vec4<F> average;
  vec4<F> c = ReadAndCrossAverage(intermediateSampler, in.TexCoord[0].xy(), average);
  return vec4<F>(c.r, Level(average.g), c.b, 1);
}

template <class F>
vec4<F> Effects::PosterizeBluePS(const PixelLanes<F>& in) const {
  vec4<F> average;
  vec4<F> c = ReadAndCrossAverage(intermediateSampler, in.TexCoord[0].xy(), average);
  return vec4<F>(c.r, c.g, Level(average.b), 1);
}

platform::hlsl::TwinList<Effects> Effects::PosterizeTwins() {
  return {ZORAL_LANE_TWIN(Effects, PosterizeRedPS),
          ZORAL_LANE_TWIN(Effects, PosterizeGreenPS),
          ZORAL_LANE_TWIN(Effects, PosterizeBluePS)};
}
