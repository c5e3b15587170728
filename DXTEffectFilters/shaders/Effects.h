#pragma once
// The C++ twins of the functions of Effects.fx, defined in the source's order:
// the vertex twins in Effects.cpp, the pixel twins in the four files named
// below, which a build compiles side by side. The program class whose members
// name the effect's uniforms and samplers.
#include "platform/d3dx9/hlsl.h"

struct Effects : platform::hlsl::Program {
  Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
  Uniform<float4x4> gWorldTransform{this, "gWorldTransform"};
  Uniform<float4> gLightVector{this, "gLightVector"};
  Uniform<float> gCentrePointX{this, "gCentrePointX"};
  Uniform<float> gCentrePointY{this, "gCentrePointY"};
  Uniform<float> gFAR{this, "gFAR"};
  Uniform<float> gProgress{this, "gProgress"};
  Uniform<float> gWarpParam{this, "gWarpParam"};
  Uniform<float> gMaxWarpHeight{this, "gMaxWarpHeight"};
  Uniform<float> gSemiDiagonalRange{this, "gSemiDiagonalRange"};
  Uniform<float> gRange{this, "gRange"};
  Uniform<float> gAmplitudeFactor{this, "gAmplitudeFactor"};
  Uniform<float> gWaveLengthFactor{this, "gWaveLengthFactor"};
  Uniform<float> gTime{this, "gTime"};
  Uniform<float> gTimeLimit{this, "gTimeLimit"};
  Uniform<float> gWaveLengthInv{this, "gWaveLengthInv"};
  Uniform<float> gSourceFreq{this, "gSourceFreq"};
  Uniform<float> gSourceDecay{this, "gSourceDecay"};
  Uniform<float> gSourceDecayLimit{this, "gSourceDecayLimit"};
  Uniform<float> gEnergyLoss{this, "gEnergyLoss"};
  Uniform<float> gFlutterParam{this, "gFlutterParam"};
  Uniform<float> gInpaintParam{this, "gInpaintParam"};
  Uniform<float> gOffsetH{this, "gOffsetH"};
  Uniform<float> gOffsetV{this, "gOffsetV"};
  Sampler videoSampler{this, "videoSampler"};
  Sampler intermediateSampler{this, "intermediateSampler"};

  // A displaced grid point with its tangent frame.
  struct Surface {
    float3 Position;
    float3 Tangent;
    float3 Binormal;
    float3 Normal;
  };

  // The 3 x 3 neighbourhood of a texel.
  template <class F>
  struct Neighbourhood {
    vec4<F> c;
    vec4<F> l;
    vec4<F> r;
    vec4<F> t;
    vec4<F> b;
    vec4<F> tl;
    vec4<F> tr;
    vec4<F> bl;
    vec4<F> br;
  };

  // HLSL's clamp, which the vocabulary does not name.
  template <class F>
  [[gnu::always_inline]] static F clamp(F x, float low, float high) {
    return min(max(x, low), high);
  }

  static constexpr float3x3 RgbToYiq{float3(0.299f, 0.587f, 0.114f), float3(0.596f, -0.275f, -0.321f),
                                     float3(0.212f, -0.523f, 0.311f)};
  static constexpr float3x3 YiqToRgb{float3(1, 0.95568806f, 0.61985809f), float3(1, -0.27158180f, -0.64687382f),
                                     float3(1, -1.10817733f, 1.70506456f)};

  // The vertex outputs of LitVertex by semantic.
  static VertexOutput LitVertex(float4 position, float2 tex, float3 light, float3 halfway, float3 normal);

  // Displacements of the lit techniques.
  float2 CentreOffset(float3 p) const;
  Surface ShockWave(float3 p, float a) const;
  Surface TrailingWaves(float3 p, float a) const;
  Surface Flutter(float3 p) const;
  VertexOutput LitVertexOf(Surface s, float2 tex, float3 c) const;

  // Vertex shaders.
  VertexOutput RippleVS(const VertexInput& in) const;
  VertexOutput ManyRipplesVS(const VertexInput& in) const;
  VertexOutput FlagFlutterVS(const VertexInput& in) const;
  VertexOutput ShapeWarpVS(const VertexInput& in) const;
  VertexOutput FlatVS(const VertexInput& in) const;

  // Pixel shaders and their helpers, over a lane type F (float: one pixel);
  // inlined into the block that runs them, which is compiled for its
  // instruction set. Around and Median9 are defined below, for the files that
  // share them.
  template <class F>
  [[gnu::always_inline]] inline vec4<F> LitPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> ShapeWarpPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline Neighbourhood<F> Around(const Sampler& s, vec2<F> tex) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> EdgeDetectPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> SepiaPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] static F Median3(F a, F b, F c) {
    // if (a < b) { if (b < c) return b; return max(a, c); }
    // if (a < c) return a; return max(b, c);
    return Select(a < b, Select(b < c, b, max(a, c)), Select(a < c, a, max(b, c)));
  }
  template <class F>
  [[gnu::always_inline]] inline static F Median9(const Neighbourhood<F>& n, float4 channel);
  template <class F>
  [[gnu::always_inline]] inline vec4<F> MedianRedPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> MedianGreenPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> MedianBluePS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> MedianRedAgainPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> MedianGreenAgainPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> MedianBlueAgainPS(const PixelLanes<F>& in) const;
  // c = tex2D(s, tex), and average = CrossAverage(c, s, tex), the five reads
  // made together.
  template <class F>
  [[gnu::always_inline]] inline vec4<F> ReadAndCrossAverage(const Sampler& s, vec2<F> tex, vec4<F>& average) const;
  template <class F>
  [[gnu::always_inline]] static F Level(F x) {
    F n = 0;
    for (int i = 1; i < 8; i++) {
      n = Select(F(static_cast<float>(i) * 0.125f) <= x, n + 1, n);
    }
    return (n + 1) * 0.125f;
  }
  template <class F>
  [[gnu::always_inline]] inline vec4<F> PosterizeRedPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> PosterizeGreenPS(const PixelLanes<F>& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> PosterizeBluePS(const PixelLanes<F>& in) const;

  // The twins by file, in the source's order.
  static platform::hlsl::TwinList<Effects> OnePassTwins();       // EffectsOnePass.cpp
  static platform::hlsl::TwinList<Effects> MedianTwins();        // EffectsMedian.cpp
  static platform::hlsl::TwinList<Effects> MedianAgainTwins();   // EffectsMedianAgain.cpp
  static platform::hlsl::TwinList<Effects> PosterizeTwins();     // EffectsPosterize.cpp
};

template <class F>
Effects::Neighbourhood<F> Effects::Around(const Sampler& s, vec2<F> tex) const {
  float h = gOffsetH;
  float v = gOffsetV;
  // c, l, r, t, b, tl, tr, bl, br: tex2D(s, tex), tex2D(s, tex + float2(-h, 0)),
  // and so on, each step (i, j) read at tex + float2(i * h, j * v).
  return platform::hlsl::tex2DAround<Neighbourhood<F>>(
      s, tex, h, v,
      Steps<Step{0, 0}, Step{-1, 0}, Step{1, 0}, Step{0, 1}, Step{0, -1}, Step{-1, 1}, Step{1, 1}, Step{-1, -1},
            Step{1, -1}>{});
}

template <class F>
F Effects::Median9(const Neighbourhood<F>& n, float4 channel) {
  F top = Median3(dot(n.tl, channel), dot(n.t, channel), dot(n.tr, channel));
  F middle = Median3(dot(n.l, channel), dot(n.c, channel), dot(n.r, channel));
  F bottom = Median3(dot(n.bl, channel), dot(n.b, channel), dot(n.br, channel));
  return Median3(top, middle, bottom);
}
