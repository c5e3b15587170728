#pragma once
// The C++ twins of the functions of Transitions.fx (defined in
// Transitions.cpp, in the source's order): the program class whose members
// name the transition source's uniforms and samplers.
#include "platform/d3dx9/hlsl.h"

struct Transitions : platform::hlsl::Program {
  Uniform<float4x4> gWorldViewProj{this, "gWorldViewProj"};
  Uniform<float4x4> gWorldTransform{this, "gWorldTransform"};
  Uniform<float4x4> gWorldToView{this, "gWorldToView"};
  Uniform<float4x4> gWorldViewInverse{this, "gWorldViewInverse"};
  Uniform<float4> gLightVector{this, "gLightVector"};
  Uniform<float> gProgress{this, "gProgress"};
  Uniform<float> gCentrePointX{this, "gCentrePointX"};
  Uniform<float> gCentrePointY{this, "gCentrePointY"};
  Uniform<float> gFAR{this, "gFAR"};
  Uniform<float> gRippleParam{this, "gRippleParam"};
  Uniform<float> gDepth{this, "gDepth"};
  Uniform<float> gBumpAmount{this, "gBumpAmount"};
  Uniform<float4> gEyePosition{this, "gEyePosition"};
  Uniform<float> gRefractiveIndex{this, "gRefractiveIndex"};
  Uniform<int> txType{this, "txType"};
  Uniform<float3> lookAtVector{this, "lookAtVector"};
  Uniform<float> gAmplitudeFactor{this, "gAmplitudeFactor"};
  Uniform<float> gTime{this, "gTime"};
  Uniform<float> gTimeLimit{this, "gTimeLimit"};
  Uniform<float> gWaveLengthInv{this, "gWaveLengthInv"};
  Uniform<float> gSourceFreq{this, "gSourceFreq"};
  Uniform<float> gSourceDecay{this, "gSourceDecay"};
  Uniform<float> gSourceDecayLimit{this, "gSourceDecayLimit"};
  Uniform<float> gEnergyLoss{this, "gEnergyLoss"};
  Sampler videoSamplerA{this, "videoSamplerA"};
  Sampler videoSamplerB{this, "videoSamplerB"};
  Sampler bumpSampler{this, "bumpSampler"};

  // The vertex structures of the source; Outputs gives their varyings by
  // semantic (TEXCOORD0 first).
  struct FlipVertex {
    float4 Position;
    float2 TexA;
    float2 TexB;
    float Flag;
  };
  struct LitVertex {
    float4 Position;
    float2 Tex;
    float3 Light;
    float3 Halfway;
    float3 Normal;
  };
  struct WipeVertex {
    float4 Position;
    float2 Tex;
    float3 Light;
    float3 Halfway;
    float3 Normal;
    float Wipe;
  };
  struct PaneVertex {
    float4 Position;
    float2 Tex;
    float3 PositionT;
    float3 IncidentT;
    float3 BackS;
    float3 BackT;
  };
  static VertexOutput Outputs(const FlipVertex& v);
  static VertexOutput Outputs(const LitVertex& v);
  static VertexOutput Outputs(const WipeVertex& v);
  static VertexOutput Outputs(const PaneVertex& v);

  // Vertex shaders and the pixel shader of each technique, in the source's
  // order; the pixel shaders over a lane type F (float: one pixel), inlined
  // into the block that runs them, which is compiled for its instruction set.
  VertexOutput FlipVS(const VertexInput& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> FlipPS(const PixelLanes<F>& in) const;
  VertexOutput RippleDissolveVS(const VertexInput& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> RippleDissolvePS(const PixelLanes<F>& in) const;
  VertexOutput WateryDissolveVS(const VertexInput& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> WateryDissolvePS(const PixelLanes<F>& in) const;
  VertexOutput RippleWipeVS(const VertexInput& in) const;
  template <class F>
  [[gnu::always_inline]] inline vec4<F> RippleWipePS(const PixelLanes<F>& in) const;
};
