#pragma once
// What a device runs in place of compiled shaders: a vertex program maps one
// vertex's inputs (by semantic) to a clip position and up to five varyings
// (TEXCOORD0..4); a pixel program maps the interpolated varyings to a colour.
// The effect layer (platform/d3dx9) binds C++ twins of HLSL functions as such
// programs; the fixed-function pipeline is a pair of them too.
//
// The vector types are those of the HLSL vocabulary (platform/d3dx9/hlsl.h adds
// their arithmetic): components are named x, y, z, w or r, g, b, a.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/types.h"

namespace platform::hlsl {

struct float2 {
  union {
    struct {
      float x, y;
    };
    struct {
      float r, g;
    };
  };
  constexpr float2() : x(0), y(0) {}
  constexpr float2(float x_, float y_) : x(x_), y(y_) {}
  constexpr explicit float2(float s) : x(s), y(s) {}
};

struct float3 {
  union {
    struct {
      float x, y, z;
    };
    struct {
      float r, g, b;
    };
  };
  constexpr float3() : x(0), y(0), z(0) {}
  constexpr float3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr float3(float2 v, float z_) : x(v.x), y(v.y), z(z_) {}
  constexpr explicit float3(float s) : x(s), y(s), z(s) {}
  constexpr float2 xy() const { return {x, y}; }
};

struct float4 {
  union {
    struct {
      float x, y, z, w;
    };
    struct {
      float r, g, b, a;
    };
  };
  constexpr float4() : x(0), y(0), z(0), w(0) {}
  constexpr float4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr float4(float3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  constexpr float4(float2 v, float z_, float w_) : x(v.x), y(v.y), z(z_), w(w_) {}
  constexpr float4(float2 v, float2 u) : x(v.x), y(v.y), z(u.x), w(u.y) {}
  constexpr explicit float4(float s) : x(s), y(s), z(s), w(s) {}
  constexpr float2 xy() const { return {x, y}; }
  constexpr float2 zw() const { return {z, w}; }
  constexpr float3 xyz() const { return {x, y, z}; }
  constexpr float3 rgb() const { return {x, y, z}; }
};

}  // namespace platform::hlsl

namespace platform::d3d9 {

inline constexpr int kMaxVaryings = 5;
inline constexpr int kMaxTexCoordSets = 8;
inline constexpr int kSamplerRegisters = 16;

// One vertex as the flexible vertex format gives it. Absent parts read as
// zero, an absent colour as opaque white, texture coordinates not given as
// (0, 0, 0, 1).
struct VertexInput {
  hlsl::float3 Position;
  hlsl::float3 Normal;
  hlsl::float4 Diffuse{1, 1, 1, 1};
  hlsl::float4 TexCoord[kMaxTexCoordSets];
};

struct VertexOutput {
  hlsl::float4 Position;  // clip space
  hlsl::float4 TexCoord[kMaxVaryings];
};

struct PixelInput {
  hlsl::float4 TexCoord[kMaxVaryings];
};

// What reading a sampler register needs, prepared by the device whenever the
// register's texture or states change (a SamplerUnit is one; Sampler.h).
struct SamplerRead {
  const std::uint8_t* bits = nullptr;  // level 0, B, G, R, A bytes a texel; null: no texture
  int width = 0, height = 0, pitch = 0;
  double widthD = 0, heightD = 0;  // the same sizes as doubles
  bool hasAlpha = true;
  bool linear = false;
  DWORD addressU = 0, addressV = 0;
  hlsl::float4 borderColour;
  std::uint32_t borderTexel = 0;  // the border colour as a texel's 32 bits (B, G, R, A bytes)
  // Set by each draw on the fast path for the registers its pixel program
  // reads, which then read `bits` through SampleInline and SampleLanes; false
  // on the reference path, whose reads are Sample's.
  bool inlineReads = false;
};

struct SamplerUnit;

// Programs are called from several threads at once during a draw; Run must
// not change the program.
class VertexProgram {
 public:
  virtual ~VertexProgram() = default;
  virtual void Run(const VertexInput& in, VertexOutput& out) const = 0;
  // Appends to `key` bytes that, with its inputs, decide what Run gives now:
  // two draws whose keys and vertices are the same shade the same outputs.
  // False, and `key` as it was, for a program that cannot tell.
  virtual bool StateKey(std::vector<std::uint8_t>& key) const {
    (void)key;
    return false;
  }
};

class PixelProgram {
 public:
  virtual ~PixelProgram() = default;
  virtual hlsl::float4 Run(const PixelInput& in) const = 0;
  // bgra[i] = the target's bytes of Run(in[i]) (ColourBytes, Rasterizer.h)
  // for i < count: the fast render path shades pixels in blocks, so that a
  // program can take a block with one call and write its colours as bytes.
  // Varyings `varyings` and beyond are +0 in every pixel of the block (the
  // draw's trailing varyings that no vertex sets), which a program may take
  // without reading them.
  virtual void RunBlockToBytes(const PixelInput* in, std::uint32_t* bgra, int count, int varyings) const;
  // The sampler registers the program reads now (a draw refuses a target that
  // one of them shows).
  virtual std::vector<const SamplerUnit*> SamplersRead() const = 0;
};

// Reads a sampler register at (u, v); a null register or one without a
// texture reads (0, 0, 0, 1).
ZORAL_API hlsl::float4 Sample(const SamplerUnit* unit, float u, float v);
// The prepared part of a register (null for null).
ZORAL_API const SamplerRead* ReadOf(const SamplerUnit* unit);

}  // namespace platform::d3d9
