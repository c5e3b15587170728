#pragma once
// The HLSL vocabulary over a lane type F (Lanes.h): vec2<F>, vec3<F>, vec4<F>
// and the functions the pixel twins call, each written once and the same
// expression as the float one in hlsl.h, so that with F = float it is the
// reference and with F = FloatLanes<W> it gives every lane those bits.
// min, max and saturate compare and select in the float forms' operand
// order (SIMD min and max treat NaN otherwise).
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/d3d9/SampleInline.h"
#include "platform/d3d9/Shader.h"
#include "platform/d3dx9/LaneAddressing.h"
#include "platform/d3dx9/LaneMath.h"

namespace platform::hlsl {

template <class F>
struct vec2 {
  using Scalar = F;
  union {
    struct {
      F x, y;
    };
    struct {
      F r, g;
    };
  };
  ZORAL_LANE vec2() : x(0.0f), y(0.0f) {}
  ZORAL_LANE vec2(F x_, F y_) : x(x_), y(y_) {}
};

template <class F>
struct vec3 {
  using Scalar = F;
  union {
    struct {
      F x, y, z;
    };
    struct {
      F r, g, b;
    };
  };
  ZORAL_LANE vec3() : x(0.0f), y(0.0f), z(0.0f) {}
  ZORAL_LANE vec3(F x_, F y_, F z_) : x(x_), y(y_), z(z_) {}
  ZORAL_LANE vec3(vec2<F> v, F z_) : x(v.x), y(v.y), z(z_) {}
  ZORAL_LANE vec3(float3 v) : x(v.x), y(v.y), z(v.z) {}
  ZORAL_LANE vec2<F> xy() const { return {x, y}; }
};

template <class F>
struct vec4 {
  using Scalar = F;
  union {
    struct {
      F x, y, z, w;
    };
    struct {
      F r, g, b, a;
    };
  };
  ZORAL_LANE vec4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
  ZORAL_LANE vec4(F x_, F y_, F z_, F w_) : x(x_), y(y_), z(z_), w(w_) {}
  ZORAL_LANE vec4(vec3<F> v, F w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
  ZORAL_LANE vec4(vec2<F> v, F z_, F w_) : x(v.x), y(v.y), z(z_), w(w_) {}
  ZORAL_LANE vec4(float4 v) : x(v.x), y(v.y), z(v.z), w(v.w) {}
  ZORAL_LANE vec2<F> xy() const { return {x, y}; }
  ZORAL_LANE vec3<F> xyz() const { return {x, y, z}; }
  ZORAL_LANE vec3<F> rgb() const { return {x, y, z}; }
};

template <class F>
using Scalar = std::type_identity_t<F>;

template <class F, class Op>
ZORAL_LANE vec2<F> Apply(vec2<F> a, vec2<F> b, Op f) {
  return {f(a.x, b.x), f(a.y, b.y)};
}
template <class F, class Op>
ZORAL_LANE vec3<F> Apply(vec3<F> a, vec3<F> b, Op f) {
  return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
}
template <class F, class Op>
ZORAL_LANE vec4<F> Apply(vec4<F> a, vec4<F> b, Op f) {
  return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)};
}
template <class F, class Op>
ZORAL_LANE vec2<F> Map(vec2<F> a, Op f) {
  return {f(a.x), f(a.y)};
}
template <class F, class Op>
ZORAL_LANE vec3<F> Map(vec3<F> a, Op f) {
  return {f(a.x), f(a.y), f(a.z)};
}
template <class F, class Op>
ZORAL_LANE vec4<F> Map(vec4<F> a, Op f) {
  return {f(a.x), f(a.y), f(a.z), f(a.w)};
}

#define ZORAL_LANE_OPERATORS(V)                                                                               \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator+(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) __attribute__((always_inline)) { return x + y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator-(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) __attribute__((always_inline)) { return x - y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator*(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) __attribute__((always_inline)) { return x * y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator/(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) __attribute__((always_inline)) { return x / y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator+(V<F> a, Scalar<F> s) { return Map(a, [s](F x) { return x + s; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator-(V<F> a, Scalar<F> s) { return Map(a, [s](F x) { return x - s; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator*(V<F> a, Scalar<F> s) { return Map(a, [s](F x) { return x * s; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator/(V<F> a, Scalar<F> s) { return Map(a, [s](F x) { return x / s; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator+(Scalar<F> s, V<F> a) { return Map(a, [s](F x) { return s + x; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator-(Scalar<F> s, V<F> a) { return Map(a, [s](F x) { return s - x; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator*(Scalar<F> s, V<F> a) { return Map(a, [s](F x) { return s * x; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator/(Scalar<F> s, V<F> a) { return Map(a, [s](F x) { return s / x; }); }              \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator-(V<F> a) { return Map(a, [](F x) __attribute__((always_inline)) { return -x; }); }                               \
  template <class F>                                                                                          \
  ZORAL_LANE V<F>& operator+=(V<F>& a, V<F> b) { return a = a + b; }                                        \
  template <class F>                                                                                          \
  ZORAL_LANE V<F>& operator-=(V<F>& a, V<F> b) { return a = a - b; }                                        \
  template <class F>                                                                                          \
  ZORAL_LANE V<F>& operator*=(V<F>& a, V<F> b) { return a = a * b; }                                        \
  template <class F>                                                                                          \
  ZORAL_LANE V<F>& operator*=(V<F>& a, Scalar<F> s) { return a = a * s; }

ZORAL_LANE_OPERATORS(vec2)
ZORAL_LANE_OPERATORS(vec3)
ZORAL_LANE_OPERATORS(vec4)
#undef ZORAL_LANE_OPERATORS

template <class F>
ZORAL_LANE F dot(vec2<F> a, vec2<F> b) {
  return a.x * b.x + a.y * b.y;
}
template <class F>
ZORAL_LANE F dot(vec3<F> a, vec3<F> b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class F>
ZORAL_LANE F dot(vec4<F> a, vec4<F> b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// dot with a vector the same in every lane, in the same order.
template <class F>
ZORAL_LANE F dot(vec4<F> a, float4 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
template <class F>
ZORAL_LANE F dot(float3 a, vec3<F> b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <class F>
ZORAL_LANE vec3<F> cross(vec3<F> a, vec3<F> b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <class V>
concept LaneVector = requires { typename V::Scalar; } &&
                     (std::is_same_v<V, vec2<typename V::Scalar>> || std::is_same_v<V, vec3<typename V::Scalar>> ||
                      std::is_same_v<V, vec4<typename V::Scalar>>);

template <LaneVector V>
ZORAL_LANE auto length(V v) {
  return Sqrt(dot(v, v));
}
template <LaneVector V>
ZORAL_LANE V normalize(V v) {
  return v / length(v);
}
template <LaneVector V>
ZORAL_LANE auto distance(V a, V b) {
  return length(b - a);
}
// The upper-left 3 × 3 of a uniform matrix times v, as hlsl.h's mul.
template <class F>
ZORAL_LANE vec3<F> mul(const float3x3& M, vec3<F> v) {
  return {dot(M.m[0], v), dot(M.m[1], v), dot(M.m[2], v)};
}

// Scalar and component-wise functions.
#define ZORAL_LANE_FUNCTION(name, expr)                                          \
  template <Wide F>                                                              \
  ZORAL_LANE F name(F x) {                                                       \
    return expr;                                                                 \
  }                                                                              \
  template <class F>                                                             \
  ZORAL_LANE vec2<F> name(vec2<F> v) { return Map(v, [](F x) __attribute__((always_inline)) { return name(x); }); } \
  template <class F>                                                             \
  ZORAL_LANE vec3<F> name(vec3<F> v) { return Map(v, [](F x) __attribute__((always_inline)) { return name(x); }); } \
  template <class F>                                                             \
  ZORAL_LANE vec4<F> name(vec4<F> v) { return Map(v, [](F x) __attribute__((always_inline)) { return name(x); }); }
ZORAL_LANE_FUNCTION(abs, Abs(x))
ZORAL_LANE_FUNCTION(sin, Sin(x))
ZORAL_LANE_FUNCTION(cos, Cos(x))
ZORAL_LANE_FUNCTION(exp, Exp(x))
ZORAL_LANE_FUNCTION(sqrt, Sqrt(x))
ZORAL_LANE_FUNCTION(saturate, Select(x < F(0.0f), F(0.0f), Select(x > F(1.0f), F(1.0f), x)))
#undef ZORAL_LANE_FUNCTION

// Scalar forms for wide F; hlsl.h has the float ones, the same expressions.
template <Wide F>
ZORAL_LANE F min(F x, Scalar<F> y) {
  return Select(x < y, x, y);
}
template <Wide F>
ZORAL_LANE F max(F x, Scalar<F> y) {
  return Select(x > y, x, y);
}
template <Wide F>
ZORAL_LANE F max(float x, F y) {
  return max(F(x), y);
}
template <Wide F>
ZORAL_LANE F pow(F x, float y) {
  return Pow(x, y);
}
template <Wide F>
ZORAL_LANE F lerp(F a, Scalar<F> b, Scalar<F> t) {
  return a + (b - a) * t;
}
template <LaneVector V>
ZORAL_LANE V lerp(V a, V b, typename V::Scalar t) {
  return a + (b - a) * t;
}
template <LaneVector V>
ZORAL_LANE V lerp(V a, V b, V t) {
  return a + (b - a) * t;
}

// A pixel's varyings, W pixels a lane each.
template <class F>
struct PixelLanes {
  vec4<F> TexCoord[d3d9::kMaxVaryings];
};

// The float4 of the one lane, and the varyings of pixels in[0 .. count − 1]
// (lanes past count repeat the last pixel, so that they read what it reads).
ZORAL_LANE float4 LaneOf(const vec4<float>& v, int) { return {v.x, v.y, v.z, v.w}; }
ZORAL_LANE void Gather(const d3d9::PixelInput* in, int, PixelLanes<float>& out) {
  for (int k = 0; k < d3d9::kMaxVaryings; ++k) out.TexCoord[k] = vec4<float>(in->TexCoord[k]);
}
// The same over W lanes, made in place. Varyings `varyings` and beyond are +0
// in every pixel (the caller's word), so they are not read: a draw's
// trailing varyings that no vertex sets cost no loads and shuffles.
template <int W>
ZORAL_LANE vec4<FloatLanes<W>> GatheredVarying(const d3d9::PixelInput* in, int count, int k) {
  FloatLanes<W> r[4];
  for (int b = 0; b < 4; ++b) {
    r[b] = LoadBlocks<W>([&](int q) __attribute__((always_inline)) {
      const int i = 4 * q + b;
      return &in[i < count ? i : count - 1].TexCoord[k].x;
    });
  }
  TransposeBlocks(r);
  return {r[0], r[1], r[2], r[3]};
}
template <int W>
ZORAL_LANE PixelLanes<FloatLanes<W>> Gathered(const d3d9::PixelInput* in, int count, int varyings) {
  static_assert(d3d9::kMaxVaryings == 5);
  auto varying = [&](int k) __attribute__((always_inline)) {
    return k < varyings ? GatheredVarying<W>(in, count, k) : vec4<FloatLanes<W>>();
  };
  return {{varying(0), varying(1), varying(2), varying(3), varying(4)}};
}
// out[0 .. count − 1] = the lanes' float4s.
ZORAL_LANE void Scatter(const vec4<float>& c, float4* out, int) { *out = LaneOf(c, 0); }
template <int W>
ZORAL_LANE void Scatter(const vec4<FloatLanes<W>>& c, float4* out, int count) {
  FloatLanes<W> r[4] = {c.x, c.y, c.z, c.w};
  TransposeBlocks(r);
  for (int b = 0; b < 4; ++b) {
    StoreBlocks<W>(
        r[b], [&](int q) __attribute__((always_inline)) { return &out[4 * q + b].x; }, [&](int q) __attribute__((always_inline)) { return 4 * q + b < count; });
  }
}

// ChannelByte of every lane: NaN and c <= 0 give 0, c >= 1 gives 255, else
// c · 255 + 0.5 truncated. The lane is first made 0 unless c > 0, then 1
// unless below 1, so that every lane converts a value in [0.5, 255.5]. (Each
// select takes one comparison: masks combined cost AVX-512 a scalar compare
// a lane.)
template <int W>
ZORAL_LANE IntLanes<W> ChannelBytes(FloatLanes<W> c) {
  const FloatLanes<W> zero(0.0f), one(1.0f);
  const FloatLanes<W> positive = Select(c > zero, c, zero);
  const FloatLanes<W> clamped = Select(positive < one, positive, one);
  return IntegerOf(clamped * FloatLanes<W>(255.0f) + FloatLanes<W>(0.5f));
}
// The target's bytes of W colours, ColourBytes a lane: B, G, R, A in memory order.
template <int W>
ZORAL_LANE IntLanes<W> ColourBytesOf(const vec4<FloatLanes<W>>& c) {
  return ChannelBytes(c.z) | ChannelBytes(c.y) << 8 | ChannelBytes(c.x) << 16 | ChannelBytes(c.w) << 24;
}

// tex2D of one lane: the read the float program makes (SampleFor).
ZORAL_LANE float4 SampleLanes(const d3d9::SamplerRead* read, const d3d9::SamplerUnit* unit, vec2<float> uv) {
  return d3d9::SampleFor(read, unit, uv.x, uv.y);
}

// tex2D of W lanes from the texture's bytes on a draw that reads inline:
// SampleInline's operations on the same values, the addressing of all lanes
// at once (in double, as there). Each lane's texels are loaded as 32-bit
// lanes (a row's two texels of a linear read in one 64-bit load) and their
// channels turned into floats and weighted a channel of all lanes at a time.
// A lane whose texels are not all inside the texture reads through Sample,
// unless the sampler addresses the border, where the lanes' texels outside
// are the border colour (BorderRead).
namespace lanes_detail {
// Whether every texel of the read's texture lies within a 32-bit byte
// offset, as the lanes address them.
ZORAL_LANE bool OffsetsFit(const d3d9::SamplerRead& read) {
  return static_cast<long long>(read.pitch) * read.height <= (1LL << 31) - 8;
}
// Where R, G, B and A lie in a texel's 32 bits: bytes 2, 1, 0, 3.
inline constexpr int kChannelShift[4] = {16, 8, 0, 24};
// Channel `shift` of W texels as floats: the byte × (1 / 255), as Sample's
// table holds it.
template <int W>
ZORAL_LANE FloatLanes<W> Channel(IntLanes<W> t, int shift) {
  using U = typename Raw<W>::U;
  const auto byte = reinterpret_cast<typename Raw<W>::I>((reinterpret_cast<U>(t.v) >> shift) & 0xFFu);
  return FloatLanes<W>(__builtin_convertvector(byte, typename Raw<W>::F)) * FloatLanes<W>(d3d9::kByteScale);
}
// The 32-bit elements Side, Side + 2, ... of the 2W at `pairs`: the left
// (Side 0) or right (1) texels of W lanes' pairs, with `opaque` set.
template <int Side, int W>
ZORAL_LANE IntLanes<W> PairSide(const std::uint32_t* pairs, std::uint32_t opaque) {
  using U = typename Raw<W>::U;
  U lo, hi;
  __builtin_memcpy(&lo, pairs, sizeof lo);
  __builtin_memcpy(&hi, pairs + W, sizeof hi);
  return [&]<std::size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
    return IntLanes<W>(reinterpret_cast<typename Raw<W>::I>(__builtin_shufflevector(lo, hi, int(2 * J + Side)...) | opaque));
  }(std::make_index_sequence<W>{});
}
// r = the bilinear weighting of four texels a lane (a, b the upper row's,
// d, e the lower's), as Sample weights them: lerp(x, y, t) = x + (y − x) ·
// t, the two rows across, then down. (Unrolled, so that each shift is a
// constant and r stays in registers.)
template <int W>
ZORAL_LANE void Bilinear(IntLanes<W> a, IntLanes<W> b, IntLanes<W> d, IntLanes<W> e, FloatLanes<W> fx,
                         FloatLanes<W> fy, FloatLanes<W> (&r)[4]) {
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const FloatLanes<W> upper = lerp(Channel(a, kChannelShift[k]), Channel(b, kChannelShift[k]), fx);
    const FloatLanes<W> lower = lerp(Channel(d, kChannelShift[k]), Channel(e, kChannelShift[k]), fx);
    r[k] = lerp(upper, lower, fy);
  }
}
// Whether a read with lanes outside the texture is made in lanes
// (BorderRead): both axes address the border, and the texture is at most
// 2²⁴ texels a side, so that the coordinates Sample folds to ±2²⁴ lie
// outside it as their own texels do.
ZORAL_LANE bool BorderInLanes(const d3d9::SamplerRead& read) {
  return read.addressU == D3DTADDRESS_BORDER && read.addressV == D3DTADDRESS_BORDER && read.width <= (1 << 24) &&
         read.height <= (1 << 24);
}
// The read of W lanes from (x0, y0) and fx, fy when the sampler addresses
// the border: each texel of a lane is its load where it lies inside the
// texture, else the border colour, weighted as a read inside weights them;
// rgba holds the lanes' R, then G, B and A. Out of line (LaneBorder.cpp),
// one function a width compiled for its set: the programs inline every
// read, and this rarer path inlined into each made them several times slower
// to compile. Lanes whose x0 or y0 is −2³¹ (NaN, beyond 32 bits) are left
// for the caller to read through Sample.
void BorderLanes4(const d3d9::SamplerRead& read, const std::int32_t* x0, const std::int32_t* y0, const float* fx,
                  const float* fy, float* rgba);
void BorderLanes8(const d3d9::SamplerRead& read, const std::int32_t* x0, const std::int32_t* y0, const float* fx,
                  const float* fy, float* rgba);
void BorderLanes16(const d3d9::SamplerRead& read, const std::int32_t* x0, const std::int32_t* y0, const float* fx,
                   const float* fy, float* rgba);
template <int W>
ZORAL_LANE vec4<FloatLanes<W>> BorderRead(const d3d9::SamplerRead& read, const typename Raw<W>::I& x0,
                                          const typename Raw<W>::I& y0, FloatLanes<W> fx, FloatLanes<W> fy) {
  alignas(64) std::int32_t xs[W], ys[W];
  alignas(64) float fxs[W], fys[W], rgba[4 * W];
  __builtin_memcpy(xs, &x0, sizeof xs);
  __builtin_memcpy(ys, &y0, sizeof ys);
  __builtin_memcpy(fxs, &fx.v, sizeof fxs);
  __builtin_memcpy(fys, &fy.v, sizeof fys);
  if constexpr (W == 4) {
    BorderLanes4(read, xs, ys, fxs, fys, rgba);
  } else if constexpr (W == 8) {
    BorderLanes8(read, xs, ys, fxs, fys, rgba);
  } else {
    static_assert(W == 16);
    BorderLanes16(read, xs, ys, fxs, fys, rgba);
  }
  vec4<FloatLanes<W>> c;
  __builtin_memcpy(&c.x.v, rgba, sizeof c.x.v);
  __builtin_memcpy(&c.y.v, rgba + W, sizeof c.y.v);
  __builtin_memcpy(&c.z.v, rgba + 2 * W, sizeof c.z.v);
  __builtin_memcpy(&c.w.v, rgba + 3 * W, sizeof c.w.v);
  return c;
}
}  // namespace lanes_detail
template <int W>
ZORAL_LANE vec4<FloatLanes<W>> SampleLanes(const d3d9::SamplerRead* read, const d3d9::SamplerUnit* unit,
                                           vec2<FloatLanes<W>> uv) {
  vec4<FloatLanes<W>> c;
  auto sampleLane = [&](int j) __attribute__((always_inline)) {
    const float4 t = d3d9::Sample(unit, uv.x.v[j], uv.y.v[j]);
    c.x.v[j] = t.x;
    c.y.v[j] = t.y;
    c.z.v[j] = t.z;
    c.w.v[j] = t.w;
  };
  if (!read || !read->inlineReads || !lanes_detail::OffsetsFit(*read)) {
    for (int j = 0; j < W; ++j) sampleLane(j);
    return c;
  }
  using I = typename IntLanes<W>::R;
  // x = u · width (− 0.5 when linear), y likewise, in double; floor as
  // 32-bit integers; NaN and values beyond 32 bits become INT_MIN, which no
  // texture size passes below (SampleInline's conversion gives the same
  // lanes the same fate); fx, fy: the distances from (x0, y0), rounded to
  // float (LaneAddressing.h).
  I x0, y0;
  FloatLanes<W> fx, fy;
  lanes_detail::Addresses<W>(uv.x.v, read->widthD, read->linear, x0, fx.v);
  lanes_detail::Addresses<W>(uv.y.v, read->heightD, read->linear, y0, fy.v);
  // Outside: all bits set in a lane whose square of texels (the texel when
  // not linear) is not inside, x0 < 0 or x0 > width − 1 − linear (the sign
  // of x0 or of that bound − x0), likewise y0; in integer arithmetic, as
  // an unsigned comparison's lanes made into integers cost AVX-512 a scalar
  // compare a lane. The lanes are unsigned so that the differences wrap.
  using U = typename lanes_detail::Raw<W>::U;
  const std::uint32_t last = read->linear ? 1 : 0;
  const U ux = reinterpret_cast<U>(x0), uy = reinterpret_cast<U>(y0);
  const U beyond = ux | (static_cast<std::uint32_t>(read->width) - 1 - last - ux) | uy |
                   (static_cast<std::uint32_t>(read->height) - 1 - last - uy);
  const IntLanes<W> outside = IntLanes<W>(reinterpret_cast<I>(beyond)) >> 31;
  if (!AllZero(outside) && lanes_detail::BorderInLanes(*read)) {
    c = lanes_detail::BorderRead<W>(*read, x0, y0, fx, fy);
    const IntLanes<W> wild((x0 == INT32_MIN) | (y0 == INT32_MIN));
    if (!AllZero(wild)) {
      for (int j = 0; j < W; ++j)
        if (wild.v[j]) sampleLane(j);
    }
    return c;
  }
  if (AllZero(IntLanes<W>(~outside.v))) {
    for (int j = 0; j < W; ++j) sampleLane(j);
    return c;
  }
  // Each lane's first texel, as an offset in bytes; a lane outside reads
  // texel (0, 0), which is inside when any lane is, and is replaced below.
  const U first = uy * static_cast<std::uint32_t>(read->pitch) + ux * 4u;
  const I at = reinterpret_cast<I>(first) & ~outside.v;
  // Read back from memory, one scalar load a lane: taken out of the register
  // a lane at a time they cost several instructions each.
  alignas(64) std::int32_t offsets[W];
  __builtin_memcpy(offsets, &at, sizeof offsets);
  const std::uint8_t* bits = read->bits;
  // Each lane's first texel, as 32-bit lanes of B, G, R, A bytes (alpha 255
  // without it, which gives 1 exactly).
  const std::uint32_t opaque = read->hasAlpha ? 0 : 0xFF000000u;
  auto firstTexels = [&]() __attribute__((always_inline)) {
    return [&]<std::size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
      auto texel = [&](std::size_t j) __attribute__((always_inline)) {
        std::uint32_t t;
        __builtin_memcpy(&t, bits + offsets[j], 4);
        return t;
      };
      return IntLanes<W>(reinterpret_cast<I>(U{texel(J)...} | opaque));
    }(std::make_index_sequence<W>{});
  };
  using lanes_detail::Channel;
  using lanes_detail::kChannelShift;
  FloatLanes<W> r[4];
  // (Unrolled, as in Bilinear.)
  if (!read->linear || AllZero(BitsOf(fx) | BitsOf(fy))) {
    // The texel itself; when linear, both fractions are +0 in every lane
    // (bits, not a float comparison: see above), and a + (b − a) · 0 is a
    // for the finite texels of bytes.
    const IntLanes<W> a = firstTexels();
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) r[k] = Channel(a, kChannelShift[k]);
  } else {
    // Each row's two texels in one load a lane, parted by shuffles.
    alignas(64) std::uint32_t upper[2 * W], lower[2 * W];
    for (int j = 0; j < W; ++j) {
      __builtin_memcpy(&upper[2 * j], bits + offsets[j], 8);
      __builtin_memcpy(&lower[2 * j], bits + offsets[j] + read->pitch, 8);
    }
    using lanes_detail::PairSide;
    lanes_detail::Bilinear(PairSide<0, W>(upper, opaque), PairSide<1, W>(upper, opaque), PairSide<0, W>(lower, opaque),
                           PairSide<1, W>(lower, opaque), fx, fy, r);
  }
  c = {r[0], r[1], r[2], r[3]};
  if (!AllZero(outside)) {
    for (int j = 0; j < W; ++j)
      if (outside.v[j]) sampleLane(j);
  }
  return c;
}

}  // namespace platform::hlsl
