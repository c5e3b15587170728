/*
 * Checks SetGridNormals against a plain per-vertex reference. Each case builds a grid, copies it,
 * runs the fast routine on one copy and ReferenceNormals on the other, then requires every vertex
 * to match bit for bit. The cases cover noise, signed zeros, stepped and extreme heights, and a
 * single interior row. Interior widths of four plus one or two run the four-lane loop and then the
 * single tail. The rest are a grid with no interior and a collapsed grid whose sums have zero
 * length.
 */
#include "DXTEffectFilters/HeightMapGrid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

// The normals computed the plain way, one neighbour pair at a time through
// D3DXVec3Cross: what SetGridNormals must give bit for bit.
void ReferenceNormals(std::vector<GridVertex>& grid, std::int32_t columns, std::int32_t rows) {
  const std::int32_t stride = columns + 1;
  auto point = [&](std::int32_t i, std::int32_t j) {
    const GridVertex& v = grid[j * stride + i];
    return D3DXVECTOR3(v.x, v.y, v.u1);
  };
  auto minus = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z); };
  for (std::int32_t j = 1; j < rows; ++j) {
    for (std::int32_t i = 1; i < columns; ++i) {
      const D3DXVECTOR3 p = point(i, j);
      const D3DXVECTOR3 neighbours[6] = {point(i + 1, j), point(i, j - 1), point(i - 1, j - 1),
                                         point(i - 1, j), point(i, j + 1), point(i + 1, j + 1)};
      D3DXVECTOR3 sum(0, 0, 0);
      for (int k = 0; k < 6; ++k) {
        const D3DXVECTOR3 e = minus(neighbours[k], p);
        const D3DXVECTOR3 next = minus(neighbours[(k + 1) % 6], p);
        D3DXVECTOR3 product;
        // The product is next × e, so k = 0 gives Cross(e1, e0), the fast routine's first term,
        // and the terms come in its order.
        D3DXVec3Cross(&product, &next, &e);
        // Summed from zero, left to right, term by term, so the rounding matches the fast
        // routine's Plus chain.
        sum = {sum.x + product.x, sum.y + product.y, sum.z + product.z};
      }
      D3DXVECTOR3 normal;
      D3DXVec3Normalize(&normal, &sum);
      GridVertex& v = grid[j * stride + i];
      v.nx = normal.x;
      v.ny = normal.y;
      v.nz = normal.z;
    }
  }
}

// A grid of the renderer's layout, x and y spread over [-1, 1] with a little
// jitter, heights from `height`, normals preset to a marker.
template <typename Height>
std::vector<GridVertex> MakeGrid(std::int32_t columns, std::int32_t rows, std::mt19937& random, Height height) {
  std::uniform_real_distribution<float> jitter(-1e-3f, 1e-3f);
  // One vertex per grid point, e.g. 9 x 5 gives 10 * 6 = 60.
  std::vector<GridVertex> grid(static_cast<std::size_t>((columns + 1) * (rows + 1)));
  for (std::int32_t j = 0; j <= rows; ++j)
    for (std::int32_t i = 0; i <= columns; ++i) {
      GridVertex& v = grid[j * (columns + 1) + i];
      v = {};
      // x runs from -1 at i = 0 to 1 at i = columns; with columns = 4, i = 1 gives -0.5 plus
      // jitter.
      v.x = -1 + 2.0f * i / columns + jitter(random);
      v.y = 1 - 2.0f * j / rows + jitter(random);
      v.u1 = height(i, j);
      // A marker no unit normal equals: border vertices keep it in both copies, so they match only
      // if neither routine wrote them.
      v.nx = v.ny = 7;
      v.nz = -7;
    }
  return grid;
}

// Compares bits, so +0 and -0 differ, which == would not catch.
bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

TEST(HeightMapGridTest, NormalsAreTheNeighbourProductsBitForBit) {
  // A fixed seed makes every case repeatable.
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> any(-0.5f, 0.0f);
  std::uniform_int_distribution<int> level(0, 3);
  struct Case {
    const char* what;
    std::int32_t columns, rows;
    std::function<float(std::int32_t, std::int32_t)> height;
    bool collapsed = false;  // every point at the origin: zero sums, zero lengths
  };
  const Case cases[] = {
      {"noise", 128, 128, [&](std::int32_t, std::int32_t) { return any(random); }},
      {"flat (zero sums and signed zeros)", 9, 5, [](std::int32_t i, std::int32_t) { return i % 2 ? -0.0f : 0.0f; }},
      {"steps", 33, 17, [&](std::int32_t, std::int32_t) { return -0.125f * static_cast<float>(level(random)); }},
      {"huge and tiny", 16, 16,
       [&](std::int32_t i, std::int32_t j) { return (i + j) % 3 == 0 ? -3e37f : (i + j) % 3 == 1 ? -1e-38f : 0.0f; }},
      {"one row between borders", 4, 2, [&](std::int32_t, std::int32_t) { return any(random); }},
      {"four interior columns and one more", 6, 3, [&](std::int32_t, std::int32_t) { return any(random); }},
      {"four interior columns and two more", 7, 3, [&](std::int32_t, std::int32_t) { return any(random); }},
      {"no interior", 1, 1, [&](std::int32_t, std::int32_t) { return any(random); }},
      {"one point", 5, 4, [](std::int32_t, std::int32_t) { return 0.0f; }, true},
  };
  for (const Case& c : cases) {
    std::vector<GridVertex> fast = MakeGrid(c.columns, c.rows, random, c.height);
    if (c.collapsed)
      for (GridVertex& v : fast) v.x = v.y = v.u1 = 0;
    // Copied before either routine runs, so both start from identical bits.
    std::vector<GridVertex> plain = fast;
    SetGridNormals(fast.data(), c.columns, c.rows);
    ReferenceNormals(plain, c.columns, c.rows);
    for (std::size_t n = 0; n < fast.size(); ++n) {
      ASSERT_TRUE(SameBits(fast[n].nx, plain[n].nx) && SameBits(fast[n].ny, plain[n].ny) &&
                  SameBits(fast[n].nz, plain[n].nz))
          << c.what << ", vertex " << n << ": " << fast[n].nx << "," << fast[n].ny << "," << fast[n].nz << " vs "
          << plain[n].nx << "," << plain[n].ny << "," << plain[n].nz;
      // The rest of each vertex is left as it was, bit for bit.
      ASSERT_EQ(std::memcmp(&fast[n], &plain[n], sizeof(GridVertex)), 0) << c.what << ", vertex " << n;
    }
  }
}

}  // namespace
