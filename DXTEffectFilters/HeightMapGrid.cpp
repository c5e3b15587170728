#include "DXTEffectFilters/HeightMapGrid.h"

#include <cmath>
#include <cstddef>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

// The correctly rounded square root, as std::sqrt gives it, without the call
// the library makes for errno's sake (once per vertex).
[[gnu::always_inline]] inline float SquareRoot(float v) {
#if defined(__SSE__)
  return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(v)));
#else
  return std::sqrt(v);
#endif
}

// D3DXVec3Normalize's steps, inline: the length from the products summed left
// to right, a zero vector for a zero length, else each term divided by it.
[[gnu::always_inline]] inline Vector Normalized(const Vector& v) {
  const float length = SquareRoot(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length == 0.0f) return {0, 0, 0};
  return {v.x / length, v.y / length, v.z / length};
}

#if defined(__SSE__)
// Four points side by side, one lane each: the steps above done for four
// vertices at once, lane by lane the same operations in the same order, so
// each lane's bits are the single vertex's.
struct Lanes {
  __m128 x, y, z;
};

[[gnu::always_inline]] inline Lanes Points(const Vector& a, const Vector& b, const Vector& c, const Vector& d) {
  return {_mm_setr_ps(a.x, b.x, c.x, d.x), _mm_setr_ps(a.y, b.y, c.y, d.y), _mm_setr_ps(a.z, b.z, c.z, d.z)};
}

[[gnu::always_inline]] inline Lanes Minus(const Lanes& a, const Lanes& b) {
  return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}

[[gnu::always_inline]] inline Lanes Cross(const Lanes& a, const Lanes& b) {
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
          _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
          _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}

[[gnu::always_inline]] inline Lanes Plus(const Lanes& a, const Lanes& b) {
  return {_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)};
}

// Normalized's steps per lane; a lane of zero length is cleared to +0.
[[gnu::always_inline]] inline Lanes Normalized(const Lanes& v) {
  const __m128 length =
      _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z)));
  const __m128 zero = _mm_cmpeq_ps(length, _mm_setzero_ps());
  return {_mm_andnot_ps(zero, _mm_div_ps(v.x, length)), _mm_andnot_ps(zero, _mm_div_ps(v.y, length)),
          _mm_andnot_ps(zero, _mm_div_ps(v.z, length))};
}

template <int kLane>
[[gnu::always_inline]] inline void SetNormal(GridVertex& v, const Lanes& normal) {
  v.nx = _mm_cvtss_f32(_mm_shuffle_ps(normal.x, normal.x, kLane));
  v.ny = _mm_cvtss_f32(_mm_shuffle_ps(normal.y, normal.y, kLane));
  v.nz = _mm_cvtss_f32(_mm_shuffle_ps(normal.z, normal.z, kLane));
}
#endif

// The normal at p of its six neighbours: the products of the edges to them,
// each with the next anticlockwise, summed from `zero` in the order of the
// neighbours, then normalized. For one vertex (Vector) or four (Lanes).
template <typename Point>
[[gnu::always_inline]] inline Point NeighbourNormal(const Point& p, const Point& right, const Point& aboveHere,
                                                    const Point& aboveLeft, const Point& left, const Point& belowHere,
                                                    const Point& belowRight, const Point& zero) {
  const Point e0 = Minus(right, p), e1 = Minus(aboveHere, p), e2 = Minus(aboveLeft, p), e3 = Minus(left, p),
              e4 = Minus(belowHere, p), e5 = Minus(belowRight, p);
  Point sum = zero;
  sum = Plus(sum, Cross(e1, e0));
  sum = Plus(sum, Cross(e2, e1));
  sum = Plus(sum, Cross(e3, e2));
  sum = Plus(sum, Cross(e4, e3));
  sum = Plus(sum, Cross(e5, e4));
  sum = Plus(sum, Cross(e0, e5));
  return Normalized(sum);
}

}  // namespace

void SetGridNormals(GridVertex* grid, std::int32_t columns, std::int32_t rows) {
  const std::size_t stride = static_cast<std::size_t>(columns) + 1;
  const std::size_t last = static_cast<std::size_t>(columns);  // the column of the right border
  auto point = [](const GridVertex& v) { return Vector{v.x, v.y, v.u1}; };
  // A window slides along the row, so each vertex is read once, whole, and
  // written once, whole (as it was read, with its normal): the sanitized
  // builds check every address worked out, and the alignment of every field
  // written through a pointer.
  for (std::int32_t j = 1; j < rows; ++j) {
    GridVertex* row = grid + static_cast<std::size_t>(j) * stride;
    const GridVertex* above = row - stride;
    const GridVertex* below = row + stride;
    GridVertex here = row[1];
    Vector left = point(row[0]), p = point(here), aboveLeft = point(above[0]), belowHere = point(below[1]);
    std::size_t i = 1;
#if defined(__SSE__)
    // Four vertices at a time while four interior ones are left.
    for (; i + 4 <= last; i += 4) {
      GridVertex next1 = row[i + 1], next2 = row[i + 2], next3 = row[i + 3];
      const GridVertex next4 = row[i + 4];
      const Vector r1 = point(next1), r2 = point(next2), r3 = point(next3), r4 = point(next4);
      const Vector a0 = point(above[i]), a1 = point(above[i + 1]), a2 = point(above[i + 2]),
                   a3 = point(above[i + 3]);
      const Vector b1 = point(below[i + 1]), b2 = point(below[i + 2]), b3 = point(below[i + 3]),
                   b4 = point(below[i + 4]);
      const __m128 zero = _mm_setzero_ps();
      const Lanes normal = NeighbourNormal(Points(p, r1, r2, r3), Points(r1, r2, r3, r4), Points(a0, a1, a2, a3),
                                           Points(aboveLeft, a0, a1, a2), Points(left, p, r1, r2),
                                           Points(belowHere, b1, b2, b3), Points(b1, b2, b3, b4),
                                           Lanes{zero, zero, zero});
      SetNormal<0>(here, normal);
      SetNormal<1>(next1, normal);
      SetNormal<2>(next2, normal);
      SetNormal<3>(next3, normal);
      row[i] = here;
      row[i + 1] = next1;
      row[i + 2] = next2;
      row[i + 3] = next3;
      here = next4;
      left = r3;
      p = r4;
      aboveLeft = a3;
      belowHere = b4;
    }
#endif
    for (; i < last; ++i) {
      const GridVertex next = row[i + 1], aboveVertex = above[i], belowVertex = below[i + 1];
      const Vector right = point(next), aboveHere = point(aboveVertex), belowRight = point(belowVertex);
      const Vector normal =
          NeighbourNormal(p, right, aboveHere, aboveLeft, left, belowHere, belowRight, Vector{0, 0, 0});
      here.nx = normal.x;
      here.ny = normal.y;
      here.nz = normal.z;
      row[i] = here;
      here = next;
      left = p;
      p = right;
      aboveLeft = aboveHere;
      belowHere = belowRight;
    }
  }
}
