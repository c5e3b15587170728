/*
 * Checks the layer's D3DX math against values worked out by hand. Matrices act on row vectors (v ·
 * M), so a product applies its left factor first and translation sits in the fourth row. Each test
 * builds matrices with the library, then compares all sixteen elements with ExpectNear or pushes
 * points through Transform, which multiplies the same way. The cases cover scaling, translation,
 * transpose, identity, the order of yaw, pitch and roll, a left-handed perspective and look-at,
 * inversion including the singular case, and normalising and cross products of vectors.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3dx9/d3dx9.h"

namespace {

// The failure message names the element one-based, row then column, as the _ij fields do: element
// 43 is m[3][2].
void ExpectNear(const D3DXMATRIX& got, const D3DXMATRIX& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(got.m[i][j], want.m[i][j], tolerance) << "element " << i + 1 << j + 1;
}

// v · M for the row vector (x, y, z, 1).
D3DXVECTOR4 Transform(float x, float y, float z, const D3DXMATRIX& m) {
  float v[4] = {x, y, z, 1}, r[4];
  // Column j of the result is the row vector dotted with column j of the matrix, so w = 1 picks up
  // the fourth row, where the translation is.
  for (int j = 0; j < 4; ++j) r[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
  return {r[0], r[1], r[2], r[3]};
}

TEST(D3DXMath, MatricesAreRowVectorMatrices) {
  D3DXMATRIX s, t, product;
  D3DXMatrixScaling(&s, 2, 3, 4);
  D3DXMatrixTranslation(&t, 1, -1, 3.585f);
  ExpectNear(s, D3DXMATRIX(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1));
  ExpectNear(t, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -1, 3.585f, 1));
  // Scaling first, then the translation.
  D3DXMatrixMultiply(&product, &s, &t);
  // The point (1,1,1) is scaled to (2,3,4) and then moved by (1,−1,3.585), giving (3,2,7.585).
  // Translating first and then scaling would give (4,0,18.34) instead.
  auto p = Transform(1, 1, 1, product);
  EXPECT_FLOAT_EQ(p.x, 3);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 7.585f);
  EXPECT_TRUE(product == s * t);

  D3DXMATRIX transposed;
  D3DXMatrixTranspose(&transposed, &t);
  // Transposing moves the translation from the fourth row into the fourth column.
  EXPECT_EQ(transposed._14, 1.0f);
  EXPECT_EQ(transposed._34, 3.585f);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ExpectNear(identity, D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
}

TEST(D3DXMath, YawPitchRollTurnsRollThenPitchThenYaw) {
  constexpr float quarter = 1.5707963f;
  struct Case {
    float yaw, pitch, roll;
    float x, y, z;        // the vector turned
    float wx, wy, wz;     // where it goes
  };
  // With row vectors, a quarter turn of yaw takes +x to −z, which fixes the sense of each
  // rotation.
  const Case cases[] = {
      {quarter, 0, 0, 1, 0, 0, 0, 0, -1},  // yaw about y
      {0, quarter, 0, 0, 1, 0, 0, 0, 1},   // pitch about x
      {0, 0, quarter, 1, 0, 0, 0, 1, 0},   // roll about z
      // Roll first: x turns to y, then the pitch turns y to z.
      {0, quarter, quarter, 1, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    D3DXMATRIX r;
    D3DXMatrixRotationYawPitchRoll(&r, c.yaw, c.pitch, c.roll);
    auto v = Transform(c.x, c.y, c.z, r);
    EXPECT_NEAR(v.x, c.wx, 1e-6f);
    EXPECT_NEAR(v.y, c.wy, 1e-6f);
    EXPECT_NEAR(v.z, c.wz, 1e-6f);
  }
}

TEST(D3DXMath, PerspectiveAndLookAtAsComputedByHand) {
  D3DXMATRIX p;
  // 45 as radians: tan(22.5) = 0.557852.
  D3DXMatrixPerspectiveFovLH(&p, 45.0f, 1.25f, 0.1f, 100.0f);
  float yScale = 1.0f / 0.5578536f;
  // In the left-handed layout, the x scale is the y scale divided by the aspect ratio. Depth maps
  // as z·zf/(zf−zn) − zn·zf/(zf−zn), and the 1 in _34 copies view z into w.
  ExpectNear(p, D3DXMATRIX(yScale / 1.25f, 0, 0, 0, 0, yScale, 0, 0, 0, 0, 100.0f / 99.9f, 1, 0, 0,
                           -0.1f * 100.0f / 99.9f, 0),
             1e-4f);
  // A point on the near plane has depth 0, on the far plane 1.
  auto nearPoint = Transform(0, 0, 0.1f, p), farPoint = Transform(0, 0, 100, p);
  // At the near plane, z' = 0.1·100/99.9 − 0.1·100/99.9 = 0 over w = 0.1. At the far plane, z' =
  // (10000 − 10)/99.9 = 100 over w = 100, which gives 1.
  EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
  EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
  // The grid, 4 high at 3.585, fills the view's height.
  auto top = Transform(0, 2, 3.585f, p);
  // Here y' = 2 · (1/0.5578536) ≈ 3.585 and w = 3.585, so the top edge lands at 1 within the
  // tolerance.
  EXPECT_NEAR(top.y / top.w, 1.0f, 1e-3f);

  D3DXMATRIX view;
  D3DXVECTOR3 eye(0, 0, -0.992f), at(0, 0, 0), up(0, -1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // Forward is (0,0,1). Right is up × forward = (−1,0,0), and the new up is forward × right =
  // (0,−1,0). The fourth row is −(eye · axis) for each axis, which is non-zero (0.992) only for z.
  ExpectNear(view, D3DXMATRIX(-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0.992f, 1));
}

TEST(D3DXMath, InverseAndVectors) {
  D3DXMATRIX m, inverse, product;
  D3DXMatrixRotationYawPitchRoll(&m, 0.3f, -0.7f, 1.1f);
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, 1, 2, 3);
  // A rotation followed by a translation keeps the determinant at 1, while the inverse must also
  // undo a non-zero fourth row.
  m = m * t;
  float determinant = 0;
  // The ASSERT stops the test here, so a null result never leads to multiplying by an unset
  // inverse.
  ASSERT_NE(D3DXMatrixInverse(&inverse, &determinant, &m), nullptr);
  EXPECT_NEAR(determinant, 1.0f, 1e-5f);
  D3DXMatrixMultiply(&product, &m, &inverse);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  ExpectNear(product, identity);
  D3DXMATRIX singular;
  D3DXMatrixScaling(&singular, 1, 0, 1);
  // Scaling y by 0 flattens space. The inverse fails with nullptr and still reports the zero
  // determinant.
  EXPECT_EQ(D3DXMatrixInverse(&inverse, &determinant, &singular), nullptr);
  EXPECT_EQ(determinant, 0.0f);

  D3DXVECTOR3 v(3, 0, 4), n, c;
  // The vector (3,0,4) has length 5, so it normalises to (0.6, 0, 0.8).
  D3DXVec3Normalize(&n, &v);
  EXPECT_FLOAT_EQ(n.x, 0.6f);
  EXPECT_FLOAT_EQ(n.z, 0.8f);
  D3DXVECTOR3 zero(0, 0, 0);
  // A zero vector has no length to divide by, and the expected result is zero rather than NaN.
  D3DXVec3Normalize(&n, &zero);
  EXPECT_EQ(n.x, 0.0f);
  D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  D3DXVec3Cross(&c, &x, &y);
  EXPECT_EQ(c.z, 1.0f);
}

}  // namespace
