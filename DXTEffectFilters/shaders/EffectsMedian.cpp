// The C++ twins of the pixel shaders of the median filter's first three
// passes (one channel each, from the video), in Effects.fx's order and
// statement by statement (see Effects.cpp).
#include "DXTEffectFilters/shaders/Effects.h"

using platform::hlsl::float4;
using platform::hlsl::PixelLanes;
using platform::hlsl::vec2;
using platform::hlsl::vec4;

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

platform::hlsl::TwinList<Effects> Effects::MedianTwins() {
  return {ZORAL_LANE_TWIN(Effects, MedianRedPS),
          ZORAL_LANE_TWIN(Effects, MedianGreenPS),
          ZORAL_LANE_TWIN(Effects, MedianBluePS)};
}
