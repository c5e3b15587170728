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

#include "platform/d3d9/SampleInline.h"
#include "platform/d3d9/Shader.h"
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
  ZORAL_LANE V<F> operator+(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) { return x + y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator-(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) { return x - y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator*(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) { return x * y; }); }          \
  template <class F>                                                                                          \
  ZORAL_LANE V<F> operator/(V<F> a, V<F> b) { return Apply(a, b, [](F x, F y) { return x / y; }); }          \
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
  ZORAL_LANE V<F> operator-(V<F> a) { return Map(a, [](F x) { return -x; }); }                               \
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
  ZORAL_LANE vec2<F> name(vec2<F> v) { return Map(v, [](F x) { return name(x); }); } \
  template <class F>                                                             \
  ZORAL_LANE vec3<F> name(vec3<F> v) { return Map(v, [](F x) { return name(x); }); } \
  template <class F>                                                             \
  ZORAL_LANE vec4<F> name(vec4<F> v) { return Map(v, [](F x) { return name(x); }); }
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

// The float4 of lane i, and the varyings of pixels in[0 .. count − 1] (lanes
// past count repeat the last pixel, so that they read what it reads).
ZORAL_LANE float4 LaneOf(const vec4<float>& v, int) { return {v.x, v.y, v.z, v.w}; }
template <int W>
ZORAL_LANE float4 LaneOf(const vec4<FloatLanes<W>>& v, int i) {
  return {v.x.v[i], v.y.v[i], v.z.v[i], v.w.v[i]};
}
ZORAL_LANE void Gather(const d3d9::PixelInput* in, int, PixelLanes<float>& out) {
  for (int k = 0; k < d3d9::kMaxVaryings; ++k) out.TexCoord[k] = vec4<float>(in->TexCoord[k]);
}
template <int W>
ZORAL_LANE void Gather(const d3d9::PixelInput* in, int count, PixelLanes<FloatLanes<W>>& out) {
  for (int k = 0; k < d3d9::kMaxVaryings; ++k) {
    vec4<FloatLanes<W>>& t = out.TexCoord[k];
    for (int i = 0; i < W; ++i) {
      const float4& c = in[i < count ? i : count - 1].TexCoord[k];
      t.x.v[i] = c.x;
      t.y.v[i] = c.y;
      t.z.v[i] = c.z;
      t.w.v[i] = c.w;
    }
  }
}

// tex2D of one lane: the read the float program makes (SampleFor).
ZORAL_LANE float4 SampleLanes(const d3d9::SamplerRead* read, const d3d9::SamplerUnit* unit, vec2<float> uv) {
  return d3d9::SampleFor(read, unit, uv.x, uv.y);
}

namespace lanes_detail {
template <int W>
struct RawDouble;
template <>
struct RawDouble<4> {
  typedef double D __attribute__((vector_size(32), aligned(16)));
};
template <>
struct RawDouble<8> {
  typedef double D __attribute__((vector_size(64), aligned(16)));
};
template <>
struct RawDouble<16> {
  typedef double D __attribute__((vector_size(128), aligned(16)));
};
}  // namespace lanes_detail

// tex2D of W lanes from a draw's prepared texels: SampleInline's operations
// on the same values, the addressing of all lanes at once (in double, as
// there), each lane's texels read and weighted four channels at a time. A
// lane whose texels are not all inside the texture reads through Sample.
template <int W>
ZORAL_LANE vec4<FloatLanes<W>> SampleLanes(const d3d9::SamplerRead* read, const d3d9::SamplerUnit* unit,
                                           vec2<FloatLanes<W>> uv) {
  vec4<FloatLanes<W>> c;
  float* channel[4] = {reinterpret_cast<float*>(&c.x.v), reinterpret_cast<float*>(&c.y.v),
                       reinterpret_cast<float*>(&c.z.v), reinterpret_cast<float*>(&c.w.v)};
  auto put = [&](int j, const float4& t) {
    channel[0][j] = t.x;
    channel[1][j] = t.y;
    channel[2][j] = t.z;
    channel[3][j] = t.w;
  };
  if (!read || !read->texels) {
    for (int j = 0; j < W; ++j) put(j, d3d9::Sample(unit, uv.x.v[j], uv.y.v[j]));
    return c;
  }
  using D = typename lanes_detail::RawDouble<W>::D;
  using I = typename IntLanes<W>::R;
  // x = u · width (− 0.5 when linear), y likewise, in double.
  D x = __builtin_convertvector(uv.x.v, D) * read->widthD;
  D y = __builtin_convertvector(uv.y.v, D) * read->heightD;
  if (read->linear) {
    x = x - 0.5;
    y = y - 0.5;
  }
  // floor as 32-bit integers; NaN and values beyond 32 bits become INT_MIN,
  // which no texture size passes below (SampleInline's conversion gives the
  // same lanes the same fate).
  const D limit = D{} + 2147483647.0;
  x = (x > -limit && x < limit) ? x : D{} - 2147483648.0;
  y = (y > -limit && y < limit) ? y : D{} - 2147483648.0;
  I x0 = __builtin_convertvector(x, I);
  I y0 = __builtin_convertvector(y, I);
  x0 = x0 + __builtin_convertvector(__builtin_convertvector(x0, D) > x, I);
  y0 = y0 + __builtin_convertvector(__builtin_convertvector(y0, D) > y, I);
  const int last = read->linear ? 1 : 0;
  typedef std::uint32_t U __attribute__((vector_size(W * 4), aligned(16)));
  const I inside = (reinterpret_cast<U>(x0) < static_cast<std::uint32_t>(read->width - last)) &
                   (reinterpret_cast<U>(y0) < static_cast<std::uint32_t>(read->height - last));
  // The first texel of lane j (inside only: no product of outside values).
  auto texel = [&](int j) { return read->texels + (static_cast<std::ptrdiff_t>(y0[j]) * read->width + x0[j]) * 4; };
  if (!read->linear) {
    for (int j = 0; j < W; ++j) {
      if (!inside[j]) {
        put(j, d3d9::Sample(unit, uv.x.v[j], uv.y.v[j]));
        continue;
      }
      const float* t = texel(j);
      channel[0][j] = t[0];
      channel[1][j] = t[1];
      channel[2][j] = t[2];
      channel[3][j] = t[3];
    }
    return c;
  }
  // fx, fy: the distances from (x0, y0), rounded to float.
  const typename FloatLanes<W>::R fx = __builtin_convertvector(x - __builtin_convertvector(x0, D), typename FloatLanes<W>::R);
  const typename FloatLanes<W>::R fy = __builtin_convertvector(y - __builtin_convertvector(y0, D), typename FloatLanes<W>::R);
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(read->width) * 4;
  for (int j = 0; j < W; ++j) {
    if (!inside[j]) {
      put(j, d3d9::Sample(unit, uv.x.v[j], uv.y.v[j]));
      continue;
    }
    const float* t = texel(j);
    __m128 a = _mm_loadu_ps(t), r;
    if (fx[j] == 0.0f && fy[j] == 0.0f) {
      // The texel itself: a + (b − a) · 0 is a for the finite texels of bytes.
      r = a;
    } else {
      __m128 b = _mm_loadu_ps(t + 4), d = _mm_loadu_ps(t + row), e = _mm_loadu_ps(t + row + 4);
      __m128 wx = _mm_set1_ps(fx[j]), wy = _mm_set1_ps(fy[j]);
      // Lerp(x, y, t) = x + (y − x) · t: the two rows across, then down.
      __m128 upper = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), wx));
      __m128 lower = _mm_add_ps(d, _mm_mul_ps(_mm_sub_ps(e, d), wx));
      r = _mm_add_ps(upper, _mm_mul_ps(_mm_sub_ps(lower, upper), wy));
    }
    float4 v;
    _mm_storeu_ps(&v.x, r);
    put(j, v);
  }
  return c;
}

}  // namespace platform::hlsl
