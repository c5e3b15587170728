#pragma once
// The C++ twins of the functions of Effects.fx (defined in Effects.cpp, in the
// source's order): the program class whose members name the effect's uniforms
// and samplers.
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
  struct Neighbourhood {
    float4 c;
    float4 l;
    float4 r;
    float4 t;
    float4 b;
    float4 tl;
    float4 tr;
    float4 bl;
    float4 br;
  };

  // HLSL's clamp, which the vocabulary does not name.
  static float clamp(float x, float low, float high) { return min(max(x, low), high); }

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

  // Pixel shaders and their helpers.
  float4 LitPS(const PixelInput& in) const;
  float4 ShapeWarpPS(const PixelInput& in) const;
  Neighbourhood Around(const Sampler& s, float2 tex) const;
  float4 EdgeDetectPS(const PixelInput& in) const;
  float4 SepiaPS(const PixelInput& in) const;
  static float Median3(float a, float b, float c);
  static float Median9(const Neighbourhood& n, float4 channel);
  float4 MedianRedPS(const PixelInput& in) const;
  float4 MedianGreenPS(const PixelInput& in) const;
  float4 MedianBluePS(const PixelInput& in) const;
  float4 MedianRedAgainPS(const PixelInput& in) const;
  float4 MedianGreenAgainPS(const PixelInput& in) const;
  float4 MedianBlueAgainPS(const PixelInput& in) const;
  float4 CrossAverage(float4 c, const Sampler& s, float2 tex) const;
  static float Level(float x);
  float4 PosterizeRedPS(const PixelInput& in) const;
  float4 PosterizeGreenPS(const PixelInput& in) const;
  float4 PosterizeBluePS(const PixelInput& in) const;
};
