#pragma once
// The sampler's reads as the fast render path makes them, inlined into the
// pixel programs, from the texture's bytes: each channel becomes the float
// Sample makes of its byte (byte × (1 / 255)) inside the read. A read whose
// texels all lie inside the texture is computed here, four channels at a
// time, with the same operations on the same values as Sample (Sampler.cpp);
// every other read (an address mode at work, the border, NaN, huge
// coordinates) is Sample's own. So both give the same bits.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

#include "platform/d3d9/Shader.h"

namespace platform::d3d9 {

// Byte 255 gives 1 exactly, so that a texel without alpha reads as if its
// alpha byte were 255.
inline constexpr float kByteScale = 1.0f / 255.0f;
static_assert(255.0f * kByteScale == 1.0f);

#if defined(__SSE2__)
// The texel at `p` (B, G, R, A bytes) as R, G, B, A floats, each byte ×
// (1 / 255) as Sample's table holds it; `opaque` is the alpha byte's bits
// set for a texture without alpha, else 0.
[[gnu::always_inline]] inline __m128 TexelOfBytes(const std::uint8_t* p, std::uint32_t opaque) {
  std::uint32_t texel;
  __builtin_memcpy(&texel, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128i channels =
      _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel | opaque)), zero), zero);
  const __m128 c = _mm_mul_ps(_mm_cvtepi32_ps(channels), _mm_set1_ps(kByteScale));
  return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 1, 2));
}
#endif

// Sample(unit, u, v) for the register that `read` prepares.
[[gnu::always_inline]] inline hlsl::float4 SampleInline(const SamplerRead& read, const SamplerUnit* unit, float u,
                                                      float v) {
#if defined(__SSE2__)
  // x = u · width (− 0.5 when linear), y likewise, in double as Sample does.
  __m128d p = _mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(u, v, 0.0f, 0.0f)), _mm_setr_pd(read.widthD, read.heightD));
  if (read.linear) p = _mm_sub_pd(p, _mm_set1_pd(0.5));
  // floor(x), floor(y) as 32-bit integers: truncation, less one where it went
  // up. NaN and values beyond 32 bits give INT_MIN or INT_MAX, which no
  // texture size passes below.
  __m128i i = _mm_cvttpd_epi32(p);
  __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(i), p);
  i = _mm_add_epi32(i, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
  const int x0 = _mm_cvtsi128_si32(i), y0 = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
  const std::uint32_t opaque = read.hasAlpha ? 0 : 0xFF000000u;
  hlsl::float4 c;
  if (!read.linear) {
    if (static_cast<unsigned>(x0) >= static_cast<unsigned>(read.width) ||
        static_cast<unsigned>(y0) >= static_cast<unsigned>(read.height))
      return Sample(unit, u, v);
    _mm_storeu_ps(&c.x, TexelOfBytes(read.bits + static_cast<std::ptrdiff_t>(y0) * read.pitch + x0 * 4, opaque));
    return c;
  }
  // Both texel columns and rows inside: the square starts at (x0, y0).
  if (static_cast<unsigned>(x0) >= static_cast<unsigned>(read.width - 1) ||
      static_cast<unsigned>(y0) >= static_cast<unsigned>(read.height - 1))
    return Sample(unit, u, v);
  // fx, fy: the distances from (x0, y0), rounded to float; in [0, 1] here.
  __m128 f = _mm_cvtpd_ps(_mm_sub_pd(p, _mm_cvtepi32_pd(i)));
  __m128 fx = _mm_shuffle_ps(f, f, 0x00), fy = _mm_shuffle_ps(f, f, 0x55);
  const std::uint8_t* at = read.bits + static_cast<std::ptrdiff_t>(y0) * read.pitch + x0 * 4;
  const std::uint8_t* below = at + read.pitch;
  const __m128 a = TexelOfBytes(at, opaque), b = TexelOfBytes(at + 4, opaque);
  const __m128 d = TexelOfBytes(below, opaque), e = TexelOfBytes(below + 4, opaque);
  // Lerp(x, y, t) = x + (y − x) · t: the two rows across, then down.
  __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fx));
  __m128 lower = _mm_add_ps(d, _mm_mul_ps(_mm_sub_ps(e, d), fx));
  _mm_storeu_ps(&c.x, _mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), fy)));
  return c;
#else
  (void)read;
  return Sample(unit, u, v);
#endif
}

// What a program's read of `unit` gives: through SampleInline when the draw
// reads inline, else through Sample.
[[gnu::always_inline]] inline hlsl::float4 SampleFor(const SamplerRead* read, const SamplerUnit* unit, float u,
                                                   float v) {
  if (read && read->inlineReads) return SampleInline(*read, unit, u, v);
  return Sample(unit, u, v);
}

}  // namespace platform::d3d9
