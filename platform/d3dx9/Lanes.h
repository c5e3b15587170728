#pragma once
// Lane types, so that a pixel program written once over its scalar type F
// shades one pixel with F = float (the reference) or W pixels at once with
// F = FloatLanes<W>, one pixel a lane. Every operation here is the IEEE
// single-precision operation per lane (add, subtract, multiply, divide,
// square root, compare, select, integer conversion of values already
// integral and in range), so each lane gets the bits the float code gets.
// Nothing is fused or approximated.
//
// The wide types are the compiler's vector extensions: code inlined into a
// function compiled for AVX-512 (W = 16), AVX2 (W = 8) or SSE4 (W = 4, like
// the baseline) becomes those instructions. A wide value is never passed to a
// function that is not inlined into such a function.
#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace platform::hlsl {

namespace lanes_detail {
// Aligned as four lanes: the sanitizers' stack frames do not keep wider
// alignment, and unaligned wide moves cost nothing extra on aligned data.
template <int W>
struct Raw;
template <>
struct Raw<4> {
  typedef float F __attribute__((vector_size(16)));
  typedef std::int32_t I __attribute__((vector_size(16)));
  typedef std::uint32_t U __attribute__((vector_size(16)));
};
template <>
struct Raw<8> {
  typedef float F __attribute__((vector_size(32), aligned(16)));
  typedef std::int32_t I __attribute__((vector_size(32), aligned(16)));
  typedef std::uint32_t U __attribute__((vector_size(32), aligned(16)));
};
template <>
struct Raw<16> {
  typedef float F __attribute__((vector_size(64), aligned(16)));
  typedef std::int32_t I __attribute__((vector_size(64), aligned(16)));
  typedef std::uint32_t U __attribute__((vector_size(64), aligned(16)));
};
}  // namespace lanes_detail

#define ZORAL_LANE inline __attribute__((always_inline))

// W lanes of a comparison: all bits set where true.
template <int W>
struct MaskLanes {
  typename lanes_detail::Raw<W>::I v;
  ZORAL_LANE friend MaskLanes operator&(MaskLanes a, MaskLanes b) { return {a.v & b.v}; }
  ZORAL_LANE friend MaskLanes operator|(MaskLanes a, MaskLanes b) { return {a.v | b.v}; }
  ZORAL_LANE friend MaskLanes operator!(MaskLanes a) { return {~a.v}; }
};

// W 32-bit integers.
template <int W>
struct IntLanes {
  using R = typename lanes_detail::Raw<W>::I;
  R v;
  IntLanes() = default;
  ZORAL_LANE IntLanes(std::int32_t s) : v(s - R{}) {}
  ZORAL_LANE explicit IntLanes(R r) : v(r) {}
  ZORAL_LANE friend IntLanes operator+(IntLanes a, IntLanes b) { return IntLanes(a.v + b.v); }
  ZORAL_LANE friend IntLanes operator-(IntLanes a, IntLanes b) { return IntLanes(a.v - b.v); }
  ZORAL_LANE friend IntLanes operator&(IntLanes a, IntLanes b) { return IntLanes(a.v & b.v); }
  ZORAL_LANE friend IntLanes operator|(IntLanes a, IntLanes b) { return IntLanes(a.v | b.v); }
  ZORAL_LANE friend IntLanes operator>>(IntLanes a, int n) { return IntLanes(a.v >> n); }
  ZORAL_LANE friend IntLanes operator<<(IntLanes a, int n) { return IntLanes(a.v << n); }
  ZORAL_LANE friend MaskLanes<W> operator==(IntLanes a, IntLanes b) { return {a.v == b.v}; }
};

// W floats.
template <int W>
struct FloatLanes {
  using R = typename lanes_detail::Raw<W>::F;
  static constexpr int kWidth = W;
  R v;
  FloatLanes() = default;
  // Every lane s, filled a lane at a time: GCC makes that one broadcast on
  // every instruction set, where s − R{} (which it folds to s as well) is
  // built from sixteen masked broadcasts with AVX-512.
  ZORAL_LANE FloatLanes(float s) {
    for (int i = 0; i < W; ++i) v[i] = s;
  }
  // Anything a float is made from (an int, a uniform) makes every lane that
  // float, in one conversion.
  template <class T>
    requires(!std::is_same_v<T, float> && std::is_convertible_v<const T&, float>)
  ZORAL_LANE FloatLanes(const T& s) : FloatLanes(static_cast<float>(s)) {}
  ZORAL_LANE explicit FloatLanes(R r) : v(r) {}
  ZORAL_LANE float operator[](int i) const { return v[i]; }
  ZORAL_LANE friend FloatLanes operator+(FloatLanes a, FloatLanes b) { return FloatLanes(a.v + b.v); }
  ZORAL_LANE friend FloatLanes operator-(FloatLanes a, FloatLanes b) { return FloatLanes(a.v - b.v); }
  ZORAL_LANE friend FloatLanes operator*(FloatLanes a, FloatLanes b) { return FloatLanes(a.v * b.v); }
  ZORAL_LANE friend FloatLanes operator/(FloatLanes a, FloatLanes b) { return FloatLanes(a.v / b.v); }
  ZORAL_LANE friend FloatLanes operator-(FloatLanes a) { return FloatLanes(-a.v); }
  ZORAL_LANE friend FloatLanes& operator+=(FloatLanes& a, FloatLanes b) { return a = a + b; }
  ZORAL_LANE friend FloatLanes& operator-=(FloatLanes& a, FloatLanes b) { return a = a - b; }
  ZORAL_LANE friend FloatLanes& operator*=(FloatLanes& a, FloatLanes b) { return a = a * b; }
  ZORAL_LANE friend MaskLanes<W> operator<(FloatLanes a, FloatLanes b) { return {a.v < b.v}; }
  ZORAL_LANE friend MaskLanes<W> operator<=(FloatLanes a, FloatLanes b) { return {a.v <= b.v}; }
  ZORAL_LANE friend MaskLanes<W> operator>(FloatLanes a, FloatLanes b) { return {a.v > b.v}; }
  ZORAL_LANE friend MaskLanes<W> operator>=(FloatLanes a, FloatLanes b) { return {a.v >= b.v}; }
  ZORAL_LANE friend MaskLanes<W> operator==(FloatLanes a, FloatLanes b) { return {a.v == b.v}; }
  ZORAL_LANE friend MaskLanes<W> operator!=(FloatLanes a, FloatLanes b) { return {a.v != b.v}; }
};

// The integer type of a float type's lanes: int32 for float.
template <class F>
struct LaneInt {
  using type = std::int32_t;
};
template <int W>
struct LaneInt<FloatLanes<W>> {
  using type = IntLanes<W>;
};

// Per lane: m ? a : b.
ZORAL_LANE float Select(bool m, float a, float b) { return m ? a : b; }
ZORAL_LANE std::int32_t Select(bool m, std::int32_t a, std::int32_t b) { return m ? a : b; }
template <int W>
ZORAL_LANE FloatLanes<W> Select(MaskLanes<W> m, FloatLanes<W> a, FloatLanes<W> b) {
  return FloatLanes<W>(m.v ? a.v : b.v);
}
template <int W>
ZORAL_LANE IntLanes<W> Select(MaskLanes<W> m, IntLanes<W> a, IntLanes<W> b) {
  return IntLanes<W>(m.v ? a.v : b.v);
}

// |x|: the sign bit cleared.
ZORAL_LANE float Abs(float x) { return std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) & 0x7FFFFFFFu); }
template <int W>
ZORAL_LANE FloatLanes<W> Abs(FloatLanes<W> x) {
  using I = typename lanes_detail::Raw<W>::I;
  return FloatLanes<W>(reinterpret_cast<typename FloatLanes<W>::R>(reinterpret_cast<I>(x.v) & 0x7FFFFFFF));
}

// The bits of x, and the float of bits b.
ZORAL_LANE std::int32_t BitsOf(float x) { return std::bit_cast<std::int32_t>(x); }
ZORAL_LANE float FloatOfBits(std::int32_t b) { return std::bit_cast<float>(b); }
template <int W>
ZORAL_LANE IntLanes<W> BitsOf(FloatLanes<W> x) {
  return IntLanes<W>(reinterpret_cast<typename IntLanes<W>::R>(x.v));
}
template <int W>
ZORAL_LANE FloatLanes<W> FloatOfBits(IntLanes<W> b) {
  return FloatLanes<W>(reinterpret_cast<typename FloatLanes<W>::R>(b.v));
}

// The integer of x, which must be integral and within the int32 range (the
// callers make it so: a conversion of NaN or of a huge value has no single
// defined result).
ZORAL_LANE std::int32_t IntegerOf(float x) { return static_cast<std::int32_t>(x); }
ZORAL_LANE float FloatOf(std::int32_t n) { return static_cast<float>(n); }
template <int W>
ZORAL_LANE IntLanes<W> IntegerOf(FloatLanes<W> x) {
  return IntLanes<W>(__builtin_convertvector(x.v, typename IntLanes<W>::R));
}
template <int W>
ZORAL_LANE FloatLanes<W> FloatOf(IntLanes<W> n) {
  return FloatLanes<W>(__builtin_convertvector(n.v, typename FloatLanes<W>::R));
}

// Correctly rounded square root, as std::sqrt of a float: the set's own
// instruction for its width (the helpers for eight and sixteen lanes inline
// only into functions compiled for their set, as lanes of those widths are
// used nowhere else), SSE's for four.
namespace lanes_detail {
__attribute__((target("avx2"))) inline void SqrtAvx2(const Raw<8>::F& x, Raw<8>::F& r) {
  __m256 v;
  __builtin_memcpy(&v, &x, sizeof v);
  v = _mm256_sqrt_ps(v);
  __builtin_memcpy(&r, &v, sizeof v);
}
__attribute__((target("avx512f"))) inline void SqrtAvx512(const Raw<16>::F& x, Raw<16>::F& r) {
  __m512 v;
  __builtin_memcpy(&v, &x, sizeof v);
  v = _mm512_maskz_sqrt_ps(0xFFFF, v);  // (under a full mask: see LaneAddressing.h)
  __builtin_memcpy(&r, &v, sizeof v);
}
}  // namespace lanes_detail
ZORAL_LANE float Sqrt(float x) { return std::sqrt(x); }
template <int W>
ZORAL_LANE FloatLanes<W> Sqrt(FloatLanes<W> x) {
  FloatLanes<W> r;
  if constexpr (W == 4) {
    __m128 q;
    __builtin_memcpy(&q, &x.v, sizeof q);
    q = _mm_sqrt_ps(q);
    __builtin_memcpy(&r.v, &q, sizeof q);
  } else if constexpr (W == 8) {
    lanes_detail::SqrtAvx2(x.v, r.v);
  } else {
    lanes_detail::SqrtAvx512(x.v, r.v);
  }
  return r;
}

// Blocks: W float lanes seen as W / 4 blocks of four, each a pixel's float4
// (a texel, a colour, a varying). Four such vectors k = 0 .. 3 hold the
// float4s of W pixels, pixel 4q + k in block q of vector k, and turn to and
// from W lanes of each of the four channels by a transpose inside each block:
// shuffles within 128 bits, the cheapest on every width. (Wide values pass as
// FloatLanes, never as bare vectors, whose passing the ABI has no one way for.)
namespace lanes_detail {
// Per block q: element e of the result is element P[e] of a's block q (0 .. 3)
// or of b's (4 .. 7).
template <int P0, int P1, int P2, int P3, int W>
ZORAL_LANE FloatLanes<W> InBlocks(FloatLanes<W> a, FloatLanes<W> b) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    constexpr int p[4] = {P0, P1, P2, P3};
    return FloatLanes<W>(__builtin_shufflevector(
        a.v, b.v, (p[I % 4] < 4 ? int(I / 4 * 4 + p[I % 4]) : int(W + I / 4 * 4 + p[I % 4] - 4))...));
  }(std::make_index_sequence<W>{});
}
// The lanes of lo, then those of hi.
template <int W>
ZORAL_LANE FloatLanes<2 * W> Concat(FloatLanes<W> lo, FloatLanes<W> hi) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    return FloatLanes<2 * W>(__builtin_shufflevector(lo.v, hi.v, int(I)...));
  }(std::make_index_sequence<2 * W>{});
}
// Lanes From .. From + W / 2 − 1.
template <int From, int W>
ZORAL_LANE FloatLanes<W / 2> Half(FloatLanes<W> v) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    return FloatLanes<W / 2>(__builtin_shufflevector(v.v, v.v, int(From + I)...));
  }(std::make_index_sequence<W / 2>{});
}
}  // namespace lanes_detail

// Whether every lane is 0: AVX2 and AVX-512 test all lanes in one
// instruction (these helpers inline only into functions compiled for the
// set, as lanes of their width are used nowhere else); Portable, and four
// lanes, or the halves together down to one lane, the straightforward form.
namespace lanes_detail {
__attribute__((target("avx2"))) inline bool AllZeroAvx2(const Raw<8>::I& v) {
  __m256i x;
  __builtin_memcpy(&x, &v, sizeof x);
  return _mm256_testz_si256(x, x);
}
__attribute__((target("avx512f"))) inline bool AllZeroAvx512(const Raw<16>::I& v) {
  __m512i x;
  __builtin_memcpy(&x, &v, sizeof x);
  return _mm512_test_epi32_mask(x, x) == 0;
}
}  // namespace lanes_detail
template <int W, bool Portable = false>
ZORAL_LANE bool AllZero(IntLanes<W> n) {
  if constexpr (W == 4) {
    return (n.v[0] | n.v[1] | n.v[2] | n.v[3]) == 0;
  } else if constexpr (W == 8 && !Portable) {
    return lanes_detail::AllZeroAvx2(n.v);
  } else if constexpr (W == 16 && !Portable) {
    return lanes_detail::AllZeroAvx512(n.v);
  } else {
    using namespace lanes_detail;
    const FloatLanes<W> f(reinterpret_cast<typename Raw<W>::F>(n.v));
    using H = typename Raw<W / 2>::I;
    return AllZero<W / 2, true>(
        IntLanes<W / 2>(reinterpret_cast<H>(Half<0>(f).v) | reinterpret_cast<H>(Half<W / 2>(f).v)));
  }
}
// Every lane of a mask set; any lane set.
template <int W>
ZORAL_LANE bool AllOf(MaskLanes<W> m) {
  return AllZero(IntLanes<W>(~m.v));
}
template <int W>
ZORAL_LANE bool AnyOf(MaskLanes<W> m) {
  return !AllZero(IntLanes<W>(m.v));
}

// The lanes whose block q is the four floats at(q).
template <int W, class At>
ZORAL_LANE FloatLanes<W> LoadBlocks(At at) {
  if constexpr (W == 4) {
    FloatLanes<4> v;
    __builtin_memcpy(&v.v, at(0), sizeof v.v);
    return v;
  } else {
    return lanes_detail::Concat(LoadBlocks<W / 2>(at), LoadBlocks<W / 2>([&](int q) __attribute__((always_inline)) { return at(q + W / 8); }));
  }
}
// Stores block q of v at at(q) for the blocks q with keep(q).
template <int W, class At, class Keep>
ZORAL_LANE void StoreBlocks(FloatLanes<W> v, At at, Keep keep) {
  if constexpr (W == 4) {
    if (keep(0)) __builtin_memcpy(at(0), &v.v, sizeof v.v);
  } else {
    StoreBlocks(lanes_detail::Half<0>(v), at, keep);
    StoreBlocks(
        lanes_detail::Half<W / 2>(v), [&](int q) __attribute__((always_inline)) { return at(q + W / 8); }, [&](int q) __attribute__((always_inline)) { return keep(q + W / 8); });
  }
}
// Four vectors' blocks transposed: afterwards block q of r[c] holds element c
// of the blocks q of the four vectors before. Its own inverse.
template <int W>
ZORAL_LANE void TransposeBlocks(FloatLanes<W> (&r)[4]) {
  using lanes_detail::InBlocks;
  const auto t0 = InBlocks<0, 4, 1, 5>(r[0], r[1]), t1 = InBlocks<0, 4, 1, 5>(r[2], r[3]);
  const auto t2 = InBlocks<2, 6, 3, 7>(r[0], r[1]), t3 = InBlocks<2, 6, 3, 7>(r[2], r[3]);
  r[0] = InBlocks<0, 1, 4, 5>(t0, t1);
  r[1] = InBlocks<2, 3, 6, 7>(t0, t1);
  r[2] = InBlocks<0, 1, 4, 5>(t2, t3);
  r[3] = InBlocks<2, 3, 6, 7>(t2, t3);
}

// The lanes' width of a float type: 1 for float.
template <class F>
inline constexpr int kLaneWidth = 1;
template <int W>
inline constexpr int kLaneWidth<FloatLanes<W>> = W;
template <class F>
concept Wide = kLaneWidth<F> > 1;

}  // namespace platform::hlsl
