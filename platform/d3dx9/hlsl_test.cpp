/*
 * Checks that the HLSL-style vector, matrix and uniform helpers behave as shader code expects. The
 * tests cover matrix–vector products, the scalar and vector built-ins, and how a Program subclass
 * lists its uniforms and reads the values bound to them.
 */
#include "platform/d3dx9/hlsl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform::hlsl {
namespace {

TEST(Hlsl, MulIsTheColumnProductOfTheMatrixAsSet) {
  // Row i holds 10·i + j: mul takes row i against the vector.
  float4x4 m{{0, 1, 2, 3}, {10, 11, 12, 13}, {20, 21, 22, 23}, {30, 31, 32, 33}};
  // Row by row, (1,0,0,1) picks column 0 plus column 3. Row 0 gives 0 + 3 = 3, row 1 gives 10 + 13
  // = 23, and row 3 gives 30 + 33 = 63.
  float4 r = mul(m, float4(1, 0, 0, 1));
  EXPECT_EQ(r.x, 3);
  EXPECT_EQ(r.y, 23);
  EXPECT_EQ(r.w, 63);
  // A float3 meets the upper-left 3 × 3 only: the translation column drops out.
  float3 t = mul(m, float3(1, 0, 0));
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 10);
  EXPECT_EQ(t.z, 20);
  float3x3 basis{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
  // The basis keeps x and exchanges y and z, so (1,2,3) becomes (1,3,2).
  float3 swapped = mul(basis, float3(1, 2, 3));
  EXPECT_EQ(swapped.y, 3);
  EXPECT_EQ(swapped.z, 2);
}

TEST(Hlsl, TheVocabularyReadsLikeHlsl) {
  EXPECT_EQ(pow(-2.0f, 2.0f), 4.0f);  // on |x|
  EXPECT_EQ(pow(-0.5f, 32.0f), std::pow(0.5f, 32.0f));
  EXPECT_EQ(saturate(float3(-1, 0.5f, 2)).x, 0.0f);
  EXPECT_EQ(saturate(float3(-1, 0.5f, 2)).z, 1.0f);
  EXPECT_EQ(lerp(float3(0, 0, 1), float3(0, 2, 3), 0.5f).y, 1.0f);
  EXPECT_FLOAT_EQ(length(normalize(float3(3, 4, 12))), 1.0f);
  EXPECT_EQ(distance(float3(0, 0, 0.1f), float3(3, 4, 0.1f)), 5.0f);
  EXPECT_EQ(cross(float3(1, 0, 0), float3(0, 1, 0)).z, 1.0f);
  EXPECT_EQ(dot(float4(1, 2, 3, 4), float4(1, 1, 1, 1)), 10.0f);
  EXPECT_EQ(max(float2(1, 5), float2(3, 2)).y, 5.0f);
  // Each channel becomes c·0.5 + 0.1, so blue is 0.6·0.5 + 0.1 = 0.4 and alpha is 1·0.5 + 0.1 =
  // 0.6.
  float4 c = float4(0.2f, 0.4f, 0.6f, 1) * 0.5f + 0.1f;
  EXPECT_FLOAT_EQ(c.rgb().z, 0.4f);
  EXPECT_FLOAT_EQ(c.a, 0.6f);
}

struct Probe : Program {
  Uniform<int> mode{this, "mode"};
  Uniform<float4x4> matrix{this, "matrix"};
};

TEST(Hlsl, UniformsReadTheBoundValue) {
  Probe probe;
  // The uniforms are listed in declaration order, so index 1 is the matrix.
  ASSERT_EQ(probe.uniforms().size(), 2u);
  EXPECT_EQ(probe.uniforms()[1]->rows(), 4);
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), 3e30f, -3e30f, 7.9f};
  // The bound value is a float read as an int. NaN gives 0 and 7.9 truncates to 7. A large
  // positive value gives 2147483520, which is 2^31 − 128, the largest float below 2^31. A large
  // negative value gives INT_MIN.
  const int want[] = {0, 2147483520, -2147483647 - 1, 7};
  for (int i = 0; i < 4; ++i) {
    probe.mode.Bind(&values[i]);
    EXPECT_EQ(static_cast<int>(probe.mode), want[i]);
  }
  float m[16] = {};
  // The bound array is read row-major, so element 4·1 + 2 lands in row 1, column 2.
  m[4 * 1 + 2] = 5;  // row 1, column 2
  probe.matrix.Bind(m);
  EXPECT_EQ(float4x4(probe.matrix).m[1].z, 5.0f);
}

}  // namespace
}  // namespace platform::hlsl
