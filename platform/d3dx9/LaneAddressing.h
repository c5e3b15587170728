#pragma once
// The addressing of a lane-parallel texture read (SampleLanes): for each
// lane's coordinate c, p = c · size (− 0.5 when linear) in double, as Sample
// computes it; NaN and values beyond 32 bits made −2³¹, which no texture
// size passes; whole = floor(p) as a 32-bit integer and fraction = p −
// floor(p) rounded to float.
//
// AddressesPortable is the straightforward form over the compiler's vectors
// and the oracle of the others. GCC widens a vector of floats or integers
// to doubles half a register at a time, so the forms for AVX2 and AVX-512
// spell the same steps in their instructions, and floor p in one rounding
// instruction instead of truncating, converting back and correcting. Both
// give the same floor: p is integral-valued after either for every p that
// reaches them (|p| < 2³¹ or p = −2³¹); they differ only for p = −0, where
// the rounding keeps −0 and the truncation gives +0; adding +0 makes that
// +0 and changes no other value, so fraction (p − floor) is the same bits.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/d3dx9/Lanes.h"

namespace platform::hlsl::lanes_detail {

// N lanes as floats, doubles and 32-bit integers, for the half of W = 2N.
template <int N>
struct Halves;
template <>
struct Halves<2> {
  typedef float F __attribute__((vector_size(8)));
  typedef double D __attribute__((vector_size(16)));
  typedef std::int32_t I __attribute__((vector_size(8)));
};
template <>
struct Halves<4> {
  typedef float F __attribute__((vector_size(16)));
  typedef double D __attribute__((vector_size(32), aligned(16)));
  typedef std::int32_t I __attribute__((vector_size(16)));
};
template <>
struct Halves<8> {
  typedef float F __attribute__((vector_size(32), aligned(16)));
  typedef double D __attribute__((vector_size(64), aligned(16)));
  typedef std::int32_t I __attribute__((vector_size(32), aligned(16)));
};

// part = lanes From .. From + N − 1 of v; whole = the lanes of lo, then
// those of hi. (Through references: a bare vector passed by value has no one
// ABI.)
template <int From, class V, class H>
ZORAL_LANE void Part(const V& v, H& part) {
  [&]<std::size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
    part = __builtin_shufflevector(v, v, int(From + J)...);
  }(std::make_index_sequence<sizeof(H) / sizeof(part[0])>{});
}
template <class H, class V>
ZORAL_LANE void Join(const H& lo, const H& hi, V& whole) {
  [&]<std::size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
    whole = __builtin_shufflevector(lo, hi, int(J)...);
  }(std::make_index_sequence<2 * sizeof(H) / sizeof(lo[0])>{});
}

// The addressing of N lanes, half the lanes of a read: their doubles fill a
// register of the width the lanes' floats fill, so that every step is one
// instruction of the set.
template <int N>
ZORAL_LANE void HalfPortable(const typename Halves<N>::F& c, double size, bool linear, typename Halves<N>::I& whole,
                             typename Halves<N>::F& fraction) {
  using D = typename Halves<N>::D;
  D p = __builtin_convertvector(c, D) * size;
  if (linear) p = p - 0.5;
  // (Each comparison selects doubles: a comparison's lanes made into
  // integers cost AVX-512 a scalar compare a lane.)
  const D limit = D{} + 2147483647.0, huge = D{} - 2147483648.0;
  p = p > -limit ? p : huge;
  p = p < limit ? p : huge;
  D floor = __builtin_convertvector(__builtin_convertvector(p, typename Halves<N>::I), D);
  floor = floor > p ? floor - 1.0 : floor;
  whole = __builtin_convertvector(floor, typename Halves<N>::I);
  fraction = __builtin_convertvector(p - floor, typename Halves<N>::F);
}

// The same in AVX2's instructions, and in AVX-512's: inlined only into
// functions compiled for the set (SampleLanes<8> and <16> are used nowhere
// else). The forms under a full mask give the plain instructions; the
// unmasked ones start from an undefined register, which GCC's warning of
// uninitialised use trips on.
__attribute__((target("avx2"))) inline void HalfAvx2(const Halves<4>::F& c, double size, bool linear,
                                                     Halves<4>::I& whole, Halves<4>::F& fraction) {
  __m128 v;
  __builtin_memcpy(&v, &c, sizeof v);
  __m256d p = _mm256_mul_pd(_mm256_cvtps_pd(v), _mm256_set1_pd(size));
  if (linear) p = _mm256_sub_pd(p, _mm256_set1_pd(0.5));
  const __m256d huge = _mm256_set1_pd(-2147483648.0);
  p = _mm256_blendv_pd(huge, p, _mm256_cmp_pd(p, _mm256_set1_pd(-2147483647.0), _CMP_GT_OQ));
  p = _mm256_blendv_pd(huge, p, _mm256_cmp_pd(p, _mm256_set1_pd(2147483647.0), _CMP_LT_OQ));
  const __m256d floor = _mm256_add_pd(_mm256_round_pd(p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), _mm256_setzero_pd());
  const __m128i w = _mm256_cvttpd_epi32(floor);
  const __m128 f = _mm256_cvtpd_ps(_mm256_sub_pd(p, floor));
  __builtin_memcpy(&whole, &w, sizeof w);
  __builtin_memcpy(&fraction, &f, sizeof f);
}
__attribute__((target("avx512f"))) inline void HalfAvx512(const Halves<8>::F& c, double size, bool linear,
                                                          Halves<8>::I& whole, Halves<8>::F& fraction) {
  const __mmask8 all = 0xFF;
  __m256 v;
  __builtin_memcpy(&v, &c, sizeof v);
  __m512d p = _mm512_mul_pd(_mm512_maskz_cvtps_pd(all, v), _mm512_set1_pd(size));
  if (linear) p = _mm512_sub_pd(p, _mm512_set1_pd(0.5));
  const __m512d huge = _mm512_set1_pd(-2147483648.0);
  p = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(p, _mm512_set1_pd(-2147483647.0), _CMP_GT_OQ), huge, p);
  p = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(p, _mm512_set1_pd(2147483647.0), _CMP_LT_OQ), huge, p);
  const __m512d floor =
      _mm512_add_pd(_mm512_maskz_roundscale_pd(all, p, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC), _mm512_setzero_pd());
  const __m256i w = _mm512_maskz_cvttpd_epi32(all, floor);
  const __m256 f = _mm512_maskz_cvtpd_ps(all, _mm512_sub_pd(p, floor));
  __builtin_memcpy(&whole, &w, sizeof w);
  __builtin_memcpy(&fraction, &f, sizeof f);
}

// The addressing of W lanes, the halves split off and joined again by
// shuffles, in registers. Portable: the straightforward form, the oracle;
// four lanes (portable or SSE4) have only it.
template <int W, bool Portable = false>
ZORAL_LANE void Addresses(const typename Raw<W>::F& c, double size, bool linear, typename Raw<W>::I& whole,
                          typename Raw<W>::F& fraction) {
  constexpr int kHalf = W / 2;
  typename Halves<kHalf>::F c0, c1, f0, f1;
  typename Halves<kHalf>::I w0, w1;
  Part<0>(c, c0);
  Part<kHalf>(c, c1);
  auto half = [&](const typename Halves<kHalf>::F& h, typename Halves<kHalf>::I& w, typename Halves<kHalf>::F& f)
                  __attribute__((always_inline)) {
    if constexpr (W == 16 && !Portable)
      HalfAvx512(h, size, linear, w, f);
    else if constexpr (W == 8 && !Portable)
      HalfAvx2(h, size, linear, w, f);
    else
      HalfPortable<kHalf>(h, size, linear, w, f);
  };
  half(c0, w0, f0);
  half(c1, w1, f1);
  Join(w0, w1, whole);
  Join(f0, f1, fraction);
}

}  // namespace platform::hlsl::lanes_detail
