#pragma once
// The programs' sin, cos, exp, log and pow: one implementation over the lane
// type F (float, or FloatLanes<W>; Lanes.h), of multiplies, adds and selects
// only, so that one pixel and W pixels at once get the same bits on every
// instruction set. Each is within 2 units in the last place of the
// correctly rounded value (pow: 32 for an exponent of 32, 8 for others) over
// the ranges that programs use.
//
// Ranges: Sin and Cos reduce |x| <= 8192 exactly enough (beyond it the
// reduction loses bits and a float's spacing grows to a sizeable part of a
// turn) and give NaN beyond it and for infinite x; Exp
// gives +inf above 88.72 and 0 below -103.98; Log of a negative number is
// NaN, of 0 -inf. NaN gives NaN throughout.
#include <cstdint>

#include "platform/d3dx9/Lanes.h"

namespace platform::hlsl {

namespace lane_math {

// x rounded to an integral value, ties to even, for |x| < 2^22: the sum with
// 1.5 · 2^23 has no fraction bits left.
template <class F>
ZORAL_LANE F RoundIntegral(F x) {
  const float magic = 12582912.0f;
  return (x + magic) - magic;
}

// sin(r) and cos(r) for |r| <= π/4.
template <class F>
ZORAL_LANE F SinPoly(F r) {
  F z = r * r;
  return ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z - 1.6666654611e-1f) * z * r + r;
}
template <class F>
ZORAL_LANE F CosPoly(F r) {
  F z = r * r;
  return ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z * z - 0.5f * z + 1.0f;
}

// sin(x + quarter · π/2).
template <class F>
ZORAL_LANE F SinQuarters(F x, int quarter) {
  using I = typename LaneInt<F>::type;
  const auto inRange = Abs(x) <= F(8192.0f);
  x = Select(inRange, x, F(0.0f));
  // x = q · π/2 + r, with π/2 in three parts whose products with q (below
  // 2^13) the first two hold exactly.
  F q = RoundIntegral(x * 0.63661977236f);
  F r = ((x - q * 1.5703125f) - q * 4.837512969970703125e-4f) - q * 7.54978995489188216e-8f;
  I k = IntegerOf(q) + I(quarter);
  F s = SinPoly(r);
  F c = CosPoly(r);
  F v = Select((k & I(1)) == I(1), c, s);
  v = Select((k & I(2)) == I(2), -v, v);
  return Select(inRange, v, F(std::bit_cast<float>(0x7FC00000)));
}

}  // namespace lane_math

template <class F>
ZORAL_LANE F Sin(F x) {
  return lane_math::SinQuarters(x, 0);
}
template <class F>
ZORAL_LANE F Cos(F x) {
  return lane_math::SinQuarters(x, 1);
}

// e^x: 2^n · e^r with n = round(x / ln 2), ln 2 in two parts.
template <class F>
ZORAL_LANE F Exp(F x) {
  using I = typename LaneInt<F>::type;
  const auto overflow = x > F(88.72283905f);
  const auto underflow = x < F(-103.972084f);
  const auto inRange = (x >= F(-103.972084f)) & (x <= F(88.72283905f));  // not NaN
  F clamped = Select(inRange, x, F(0.0f));
  F n = lane_math::RoundIntegral(clamped * 1.44269504089f);
  F r = (clamped - n * 0.693359375f) - n * -2.12194440e-4f;
  F z = r * r;
  F p = (((((1.9875691500e-4f * r + 1.3981999507e-3f) * r + 8.3334519073e-3f) * r + 4.1665795894e-2f) * r +
          1.6666665459e-1f) * r + 5.0000001201e-1f) * z + r + 1.0f;
  // 2^n as two factors, each a normal float, so that a result below the
  // normal range is rounded once.
  I ni = IntegerOf(n);
  I half = ni >> 1;
  F v = p * FloatOfBits((half + I(127)) << 23) * FloatOfBits((ni - half + I(127)) << 23);
  v = Select(overflow, F(std::bit_cast<float>(0x7F800000)), v);
  v = Select(underflow, F(0.0f), v);
  return Select(x != x, x, v);
}

// ln x: x = 2^e · m with m in [√½, √2), ln m from f = m − 1.
template <class F>
ZORAL_LANE F Log(F x) {
  using I = typename LaneInt<F>::type;
  const auto subnormal = x < F(1.17549435e-38f);
  F scaled = Select(subnormal, x * 8388608.0f, x);
  I bits = BitsOf(scaled);
  F e = FloatOf(((bits >> 23) & I(255)) - I(127)) - Select(subnormal, F(23.0f), F(0.0f));
  F m = FloatOfBits((bits & I(0x007FFFFF)) | I(0x3F800000));
  const auto high = m > F(1.41421356f);
  m = Select(high, m * 0.5f, m);
  e = Select(high, e + 1.0f, e);
  F f = m - 1.0f;
  F z = f * f;
  F y = ((((((((7.0376836292e-2f * f - 1.1514610310e-1f) * f + 1.1676998740e-1f) * f - 1.2420140846e-1f) * f +
             1.4249322787e-1f) * f - 1.6668057665e-1f) * f + 2.0000714765e-1f) * f - 2.4999993993e-1f) * f +
        3.3333331174e-1f) * f * z;
  y = y + e * -2.12194440e-4f;
  y = y - 0.5f * z;
  F v = f + y + e * 0.693359375f;
  const float inf = std::bit_cast<float>(0x7F800000), nan = std::bit_cast<float>(0x7FC00000);
  v = Select(x == F(0.0f), F(-inf), v);
  v = Select(x == F(inf), F(inf), v);
  return Select((x < F(0.0f)) | (x != x), F(nan), v);
}

// |x|^y, as the shader models compute pow. An integral exponent of at most 64
// in size (the same for every lane) multiplies by squaring; any other goes
// through Exp and Log.
template <class F>
ZORAL_LANE F Pow(F x, float y) {
  F a = Abs(x);
  if (y >= -64.0f && y <= 64.0f && y == static_cast<float>(static_cast<int>(y))) {
    int n = static_cast<int>(y < 0 ? -y : y);
    F result = 1.0f;
    F square = a;
    while (n) {
      if (n & 1) result = result * square;
      n >>= 1;
      if (n) square = square * square;
    }
    return y < 0 ? F(1.0f) / result : result;
  }
  F v = Exp(F(y) * Log(a));
  return y == 0.0f ? F(1.0f) : v;
}
template <Wide F>
ZORAL_LANE F Pow(F x, F y) {
  F v = Exp(y * Log(Abs(x)));
  return Select(y == F(0.0f), F(1.0f), v);
}

}  // namespace platform::hlsl
