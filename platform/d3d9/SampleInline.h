#pragma once
// The sampler's reads as the fast render path makes them, inlined into the
// pixel programs. A read whose texels all lie inside the texture is computed
// here, four channels at a time, with the same operations on the same values
// as Sample (Sampler.cpp); every other read (an address mode at work, the
// border, NaN, huge coordinates) is Sample's own. So both give the same bits.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/Shader.h"

namespace platform::d3d9 {

#if defined(__SSE2__)
namespace sample_inline {

// Channels B, G, R, A of the texel at `p` as floats, each as byte × (1 / 255).
[[gnu::always_inline]] inline __m128 Channels(__m128i bytes16) {
  return _mm_mul_ps(_mm_cvtepi32_ps(bytes16), _mm_set1_ps(1.0f / 255.0f));
}

// B, G, R, A lanes to R, G, B, A, with alpha 1 for a texture without it.
[[gnu::always_inline]] inline hlsl::float4 Colour(__m128 bgra, bool hasAlpha) {
  hlsl::float4 c;
  _mm_storeu_ps(&c.x, _mm_shuffle_ps(bgra, bgra, _MM_SHUFFLE(3, 0, 1, 2)));
  if (!hasAlpha) c.w = 1.0f;
  return c;
}

// floor(x), floor(y) of the two doubles in `p` as 32-bit integers in lanes 0
// and 1; NaN and values beyond the 32-bit range give INT_MIN or INT_MAX,
// which no texture size passes.
[[gnu::always_inline]] inline __m128i Floor(__m128d p) {
  __m128i t = _mm_cvttpd_epi32(p);  // towards zero
  __m128d above = _mm_cmpgt_pd(_mm_cvtepi32_pd(t), p);
  // Each 64-bit mask lane is -1 where truncation went up: add its low half.
  return _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(above), _MM_SHUFFLE(3, 3, 2, 0)));
}

}  // namespace sample_inline
#endif

// Sample(unit, u, v) for the register that `read` prepares.
[[gnu::always_inline]] inline hlsl::float4 SampleInline(const SamplerRead& read, const SamplerUnit* unit, float u,
                                                      float v) {
#if defined(__SSE2__)
  using namespace sample_inline;
  // x = u · width (− 0.5 when linear), y likewise, in double as Sample does.
  __m128d p = _mm_mul_pd(_mm_cvtps_pd(_mm_setr_ps(u, v, 0.0f, 0.0f)), _mm_setr_pd(read.widthD, read.heightD));
  if (read.linear) p = _mm_sub_pd(p, _mm_set1_pd(0.5));
  __m128i i = Floor(p);
  const int x0 = _mm_cvtsi128_si32(i), y0 = _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
  const __m128i zero = _mm_setzero_si128();
  if (!read.linear) {
    if (static_cast<unsigned>(x0) >= static_cast<unsigned>(read.width) ||
        static_cast<unsigned>(y0) >= static_cast<unsigned>(read.height))
      return Sample(unit, u, v);
    const std::uint8_t* at = read.bits + static_cast<std::ptrdiff_t>(y0) * read.pitch + static_cast<std::ptrdiff_t>(x0) * 4;
    int texel;
    __builtin_memcpy(&texel, at, 4);
    __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(texel), zero);
    return Colour(Channels(_mm_unpacklo_epi16(bytes, zero)), read.hasAlpha);
  }
  // Both texel columns and rows inside: the square starts at (x0, y0).
  if (static_cast<unsigned>(x0) >= static_cast<unsigned>(read.width - 1) ||
      static_cast<unsigned>(y0) >= static_cast<unsigned>(read.height - 1))
    return Sample(unit, u, v);
  // fx, fy: the distances from (x0, y0), rounded to float; in [0, 1] here.
  __m128 f = _mm_cvtpd_ps(_mm_sub_pd(p, _mm_cvtepi32_pd(i)));
  __m128 fx = _mm_shuffle_ps(f, f, 0x00), fy = _mm_shuffle_ps(f, f, 0x55);
  const std::uint8_t* at = read.bits + static_cast<std::ptrdiff_t>(y0) * read.pitch + static_cast<std::ptrdiff_t>(x0) * 4;
  __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)), zero);
  __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + read.pitch)), zero);
  __m128 a = Channels(_mm_unpacklo_epi16(top, zero)), b = Channels(_mm_unpackhi_epi16(top, zero));
  __m128 c = Channels(_mm_unpacklo_epi16(bottom, zero)), d = Channels(_mm_unpackhi_epi16(bottom, zero));
  // Lerp(x, y, t) = x + (y − x) · t: the two rows across, then down.
  __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fx));
  __m128 lower = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), fx));
  return Colour(_mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), fy)), read.hasAlpha);
#else
  (void)read;
  return Sample(unit, u, v);
#endif
}

// What a program's read of `unit` gives: through SampleInline when the draw
// reads inline, else through Sample.
[[gnu::always_inline]] inline hlsl::float4 SampleFor(const SamplerRead* read, const SamplerUnit* unit, float u,
                                                   float v) {
  if (read && read->inlined && read->bits) return SampleInline(*read, unit, u, v);
  return Sample(unit, u, v);
}

}  // namespace platform::d3d9
