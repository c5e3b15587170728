// The C++ twins of the pixel shaders of the median filter's last three passes
// (one channel each, again, from the intermediate result), in Effects.fx's
// order and statement by statement (see Effects.cpp).
#include "DXTEffectFilters/shaders/Effects.h"

using platform::hlsl::float4;
using platform::hlsl::PixelLanes;
using platform::hlsl::vec2;
using platform::hlsl::vec4;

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

platform::hlsl::TwinList<Effects> Effects::MedianAgainTwins() {
  return {ZORAL_LANE_TWIN(Effects, MedianRedAgainPS),
          ZORAL_LANE_TWIN(Effects, MedianGreenAgainPS),
          ZORAL_LANE_TWIN(Effects, MedianBlueAgainPS)};
}
