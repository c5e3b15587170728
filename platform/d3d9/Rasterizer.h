#pragma once
// Triangles from clip space to pixels. Both render paths share the per-
// triangle set-up (clipping, viewport, fixed-point snapping to 1/256 pixel,
// integer edge functions). The reference path takes each pixel through
// ShadePixel (depth test, perspective-correct varyings, the pixel program, the
// 8-bit write); the fast path computes the same steps with the same
// operations four pixels at a time and shades pixels in blocks, so the
// result is the same bytes.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/d3d9/D3DControl.h"
#include "platform/d3d9/Image.h"
#include "platform/d3d9/Shader.h"

namespace platform::d3d9 {

struct ClipVertex {
  hlsl::float4 position;
  float varyings[kMaxVaryings * 4];
};

struct Triangle {
  std::uint32_t v[3];
};

struct RasterState {
  D3DVIEWPORT9 viewport;
  DWORD cull = D3DCULL_CCW;
  bool depthTest = false;
  bool depthWrite = false;
  DWORD depthFunc = D3DCMP_LESSEQUAL;
  int varyingFloats = kMaxVaryings * 4;  // varyings interpolated, in floats: a multiple of 4
};

struct RasterTarget {
  Image* colour;
  Image* depth;  // null: no depth buffer
  // Fills (as FillRows takes them) of the whole colour and depth images that
  // the draw applies before anything is drawn (a clear left pending).
  std::optional<std::uint32_t> colourFill = std::nullopt;
  std::optional<std::uint32_t> depthFill = std::nullopt;
};

// A draw's vertex stage: shades vertices begin .. end - 1 into out[begin] ..
// out[end - 1]. The fast path calls it on several threads at once, for
// ranges that do not overlap.
using VertexStage = std::function<void(std::size_t begin, std::size_t end, ClipVertex* out)>;

// What decides a draw's vertex stage, when its program can tell
// (VertexProgram::StateKey): the stages of two draws with the same state and
// the same vertex bytes shade the same vertices.
struct StageKey {
  std::vector<std::uint8_t> state;          // the program's key, then how vertices are read
  std::span<const std::uint8_t> vertices;  // the bytes the stage reads
};

// Draws `triangles` of the `vertexCount` vertices that `stage` shades; the
// state's varyingFloats is found from the shaded vertices. `key`, when not
// null, is what decides the stage (the fast path shades again only when it
// changed).
void Rasterize(std::size_t vertexCount, const VertexStage& stage, std::span<const Triangle> triangles,
               RasterState state, const RasterTarget& target, const PixelProgram& program, RenderPath path,
               const StageKey* key = nullptr);

// The varying floats that any of `vertices` sets, in whole varyings of 4.
int UsedVaryingFloats(std::span<const ClipVertex> vertices);

// 8-bit channel of a colour: NaN is 0, the value is clamped to [0, 1], then
// rounded.
inline std::uint8_t ChannelByte(float c) {
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<std::uint8_t>(c * 255.0f + 0.5f);
}

// The target's four bytes for colour `c` as one value (B, G, R, A in memory
// order): each channel as ChannelByte makes it.
#if defined(__SSE2__)
inline std::uint32_t ColourBytes(const hlsl::float4& c) {
  __m128 v = _mm_loadu_ps(&c.x);
  // ChannelByte: NaN and c <= 0 give 0, c >= 1 gives 255, else c · 255 + 0.5 truncated.
  __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
  __m128i full = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(1.0f)));
  __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  rounded = _mm_or_si128(_mm_and_si128(full, _mm_set1_epi32(255)), _mm_andnot_si128(full, rounded));
  rounded = _mm_and_si128(rounded, positive);
  rounded = _mm_shuffle_epi32(rounded, _MM_SHUFFLE(3, 0, 1, 2));  // R, G, B, A to B, G, R, A
  __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), rounded);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
}
#else
inline std::uint32_t ColourBytes(const hlsl::float4& c) {
  return ChannelByte(c.b) | std::uint32_t{ChannelByte(c.g)} << 8 | std::uint32_t{ChannelByte(c.r)} << 16 |
         std::uint32_t{ChannelByte(c.a)} << 24;
}
#endif

// A D16 depth value: NaN is 0, clamped to [0, 1], quantised to 16 bits.
inline std::uint16_t DepthValue(float z) {
  if (!(z > 0.0f)) return 0;
  if (z >= 1.0f) return 0xFFFF;
  return static_cast<std::uint16_t>(z * 65535.0f + 0.5f);
}

}  // namespace platform::d3d9
