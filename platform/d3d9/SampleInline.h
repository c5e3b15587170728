#pragma once
// The sampler's reads as the fast render path makes them, inlined into the
// pixel programs, from the texels a fast draw prepares as floats (each the
// float Sample makes of its byte). A read whose texels all lie inside the
// texture is computed here, four channels at a time, with the same
// operations on the same values as Sample (Sampler.cpp); every other read (an
// address mode at work, the border, NaN, huge coordinates) is Sample's own.
// So both give the same bits.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/Shader.h"

namespace platform::d3d9 {

// Sample(unit, u, v) for the register that `read` prepares, its texels
// prepared.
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
  hlsl::float4 c;
  if (!read.linear) {
    if (static_cast<unsigned>(x0) >= static_cast<unsigned>(read.width) ||
        static_cast<unsigned>(y0) >= static_cast<unsigned>(read.height))
      return Sample(unit, u, v);
    _mm_storeu_ps(&c.x, _mm_loadu_ps(read.texels + (static_cast<std::ptrdiff_t>(y0) * read.width + x0) * 4));
    return c;
  }
  // Both texel columns and rows inside: the square starts at (x0, y0).
  if (static_cast<unsigned>(x0) >= static_cast<unsigned>(read.width - 1) ||
      static_cast<unsigned>(y0) >= static_cast<unsigned>(read.height - 1))
    return Sample(unit, u, v);
  // fx, fy: the distances from (x0, y0), rounded to float; in [0, 1] here.
  __m128 f = _mm_cvtpd_ps(_mm_sub_pd(p, _mm_cvtepi32_pd(i)));
  __m128 fx = _mm_shuffle_ps(f, f, 0x00), fy = _mm_shuffle_ps(f, f, 0x55);
  const float* at = read.texels + (static_cast<std::ptrdiff_t>(y0) * read.width + x0) * 4;
  const float* below = at + static_cast<std::ptrdiff_t>(read.width) * 4;
  __m128 a = _mm_loadu_ps(at), b = _mm_loadu_ps(at + 4), d = _mm_loadu_ps(below), e = _mm_loadu_ps(below + 4);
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
// prepared its texels, else through Sample.
[[gnu::always_inline]] inline hlsl::float4 SampleFor(const SamplerRead* read, const SamplerUnit* unit, float u,
                                                   float v) {
  if (read && read->texels) return SampleInline(*read, unit, u, v);
  return Sample(unit, u, v);
}

}  // namespace platform::d3d9
