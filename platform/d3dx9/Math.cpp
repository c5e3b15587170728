// The D3DX matrix and vector routines, in Direct3D's row-vector convention.
#include <cmath>

#include "platform/d3dx9/d3dx9.h"

// Arguments are in row-major order: mRC lands in row R, column C.
D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44) {
  _11 = m11, _12 = m12, _13 = m13, _14 = m14;
  _21 = m21, _22 = m22, _23 = m23, _24 = m24;
  _31 = m31, _32 = m32, _33 = m33, _34 = m34;
  _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

// This matrix is the left factor, so with row vectors, v * (a * b) applies a first and then b.
D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& other) const {
  D3DXMATRIX r;
  D3DXMatrixMultiply(&r, this, &other);
  return r;
}

// Exact float comparison, element by element. 0 and -0 compare equal, and a NaN element makes the
// matrices unequal even to themselves.
bool D3DXMATRIX::operator==(const D3DXMATRIX& other) const {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (m[i][j] != other.m[i][j]) return false;
  return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz) {
  *pOut = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
  return pOut;
}

// The offset sits in the fourth row because a row vector multiplies from the left: (px, py, pz, 1)
// times this matrix gives (px + x, py + y, pz + z, 1).
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z) {
  *pOut = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, float yaw, float pitch, float roll) {
  float cr = std::cos(roll), sr = std::sin(roll);
  float cp = std::cos(pitch), sp = std::sin(pitch);
  float cy = std::cos(yaw), sy = std::sin(yaw);
  // For a row vector, v * rz * rx * ry applies roll about z first, then pitch about x, then yaw
  // about y.
  D3DXMATRIX rz(cr, sr, 0, 0, -sr, cr, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  D3DXMATRIX rx(1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1);
  D3DXMATRIX ry(cy, 0, -sy, 0, 0, 1, 0, 0, sy, 0, cy, 0, 0, 0, 0, 1);
  *pOut = rz * rx * ry;
  return pOut;
}

// The product is built in a local first, so pOut may be the same matrix as pM1 or pM2.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = pM1->m[i][0] * pM2->m[0][j] + pM1->m[i][1] * pM2->m[1][j] + pM1->m[i][2] * pM2->m[2][j] +
                  pM1->m[i][3] * pM2->m[3][j];
  *pOut = r;
  return pOut;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float aspect, float zn, float zf) {
  float yScale = 1.0f / std::tan(fovy / 2.0f);
  float xScale = yScale / aspect;
  // Worked check: w takes the view z through _34 = 1. At z = zn, (zn * depth - zn * depth) / zn =
  // 0. At z = zf, depth * (zf - zn) / zf = 1.
  float depth = zf / (zf - zn);
  *pOut = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, depth, 1, 0, 0, -zn * depth, 0);
  return pOut;
}

namespace {
float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
}  // namespace

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp) {
  // z points from the eye toward the target. x = up × z and y = z × x make the other two axes.
  // Their components go into the columns, so the matrix rotates world space into view space. The
  // last row moves the eye to the origin.
  D3DXVECTOR3 z(pAt->x - pEye->x, pAt->y - pEye->y, pAt->z - pEye->z), x, y;
  D3DXVec3Normalize(&z, &z);
  D3DXVec3Cross(&x, pUp, &z);
  D3DXVec3Normalize(&x, &x);
  // y needs no normalising when z and x are unit and perpendicular. If up is parallel to z, x
  // normalises to zero.
  D3DXVec3Cross(&y, &z, &x);
  *pOut = D3DXMATRIX(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -Dot(x, *pEye), -Dot(y, *pEye),
                     -Dot(z, *pEye), 1);
  return pOut;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* pOut, float* pDeterminant, const D3DXMATRIX* pM) {
  // Gauss–Jordan elimination with partial pivoting, in double.
  double a[4][8];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = pM->m[i][j];
      a[i][j + 4] = i == j ? 1.0 : 0.0;
    }
  double det = 1.0;
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    // Only an exact zero pivot counts as singular. In that case pOut is left unchanged, the
    // determinant is 0, and nullptr is returned.
    if (a[pivot][c] == 0.0) {
      if (pDeterminant) *pDeterminant = 0.0f;
      return nullptr;
    }
    if (pivot != c) {
      for (int j = 0; j < 8; ++j) std::swap(a[c][j], a[pivot][j]);
      // Each row swap flips the determinant's sign. Each pivot is then multiplied into it.
      det = -det;
    }
    double p = a[c][c];
    det *= p;
    for (int j = 0; j < 8; ++j) a[c][j] /= p;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      double f = a[r][c];
      for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
    }
  }
  if (pDeterminant) *pDeterminant = static_cast<float>(det);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) pOut->m[i][j] = static_cast<float>(a[i][j + 4]);
  return pOut;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  // A local copy lets pOut be the same matrix as pM.
  D3DXMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = pM->m[j][i];
  *pOut = r;
  return pOut;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  float length = std::sqrt(Dot(*pV, *pV));
  // A zero-length vector yields (0, 0, 0) instead of dividing by zero.
  if (length == 0.0f) {
    *pOut = D3DXVECTOR3(0, 0, 0);
    return pOut;
  }
  *pOut = D3DXVECTOR3(pV->x / length, pV->y / length, pV->z / length);
  return pOut;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  *pOut = D3DXVECTOR3(pV1->y * pV2->z - pV1->z * pV2->y, pV1->z * pV2->x - pV1->x * pV2->z,
                      pV1->x * pV2->y - pV1->y * pV2->x);
  return pOut;
}
