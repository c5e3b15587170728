#include "DXTEffectFilters/HeightMapGrid.h"

#include <cmath>

namespace {

struct Vector {
  float x, y, z;
};

[[gnu::always_inline]] inline Vector Minus(const Vector& a, const Vector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// D3DXVec3Cross's products, term by term, so the sums stay bit for bit.
[[gnu::always_inline]] inline Vector Cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

[[gnu::always_inline]] inline Vector Plus(const Vector& a, const Vector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// D3DXVec3Normalize's steps, inline: the length from the products summed left
// to right, a zero vector for a zero length, else each term divided by it.
[[gnu::always_inline]] inline Vector Normalized(const Vector& v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return {0, 0, 0};
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace

void SetGridNormals(GridVertex* grid, std::int32_t columns, std::int32_t rows) {
  const std::int32_t stride = columns + 1;
  auto point = [](const GridVertex& v) { return Vector{v.x, v.y, v.u1}; };
  // Straight-line code per vertex over a window sliding along the row, so each
  // point is read once: the sanitized builds check every read. The six
  // products are summed from zero in the order of the neighbours.
  for (std::int32_t j = 1; j < rows; ++j) {
    const GridVertex* above = grid + (j - 1) * stride;
    GridVertex* row = grid + j * stride;
    const GridVertex* below = grid + (j + 1) * stride;
    Vector left = point(row[0]), p = point(row[1]), aboveLeft = point(above[0]), belowHere = point(below[1]);
    for (std::int32_t i = 1; i < columns; ++i) {
      const Vector right = point(row[i + 1]), aboveHere = point(above[i]), belowRight = point(below[i + 1]);
      const Vector e0 = Minus(right, p), e1 = Minus(aboveHere, p), e2 = Minus(aboveLeft, p), e3 = Minus(left, p),
                   e4 = Minus(belowHere, p), e5 = Minus(belowRight, p);
      Vector sum{0, 0, 0};
      sum = Plus(sum, Cross(e1, e0));
      sum = Plus(sum, Cross(e2, e1));
      sum = Plus(sum, Cross(e3, e2));
      sum = Plus(sum, Cross(e4, e3));
      sum = Plus(sum, Cross(e5, e4));
      sum = Plus(sum, Cross(e0, e5));
      const Vector normal = Normalized(sum);
      row[i].nx = normal.x;
      row[i].ny = normal.y;
      row[i].nz = normal.z;
      left = p;
      p = right;
      aboveLeft = aboveHere;
      belowHere = belowRight;
    }
  }
}
