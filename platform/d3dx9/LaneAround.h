#pragma once
// The reads of a pixel's neighbourhood, tex2D(s, tex + float2(i · h, j · v))
// for steps (i, j) of {−1, 0, 1}², the step (0, 0) being tex2D(s, tex): the
// centre, the cross and the 3 × 3 square that blurs, edge and median filters
// read around each pixel.
//
// One pixel reads each step through SampleLanes, as its program would. W
// lanes on a draw that reads linearly inline read them together where the
// steps lie one texel apart in every lane: the columns of steps −1, 0, 1 are
// x − 1, x, x + 1 and the rows likewise, so every step's square of texels
// lies in the 4 × 4 texels from (x − 1, y − 1), all inside the texture.
// There each lane loads that square's rows, four texels in one load; each
// texel's channels become floats once, each row's lerp across is made once
// for the steps whose squares share it, and each step gets the operations
// SampleLanes makes on the same values (the same addressing, texels and
// lerps), so the same bits. Any other block reads each step through
// SampleLanes.
#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/d3dx9/LaneVectors.h"

namespace platform::hlsl {

// A step from the centre of a neighbourhood, in units of (h, v).
struct Step {
  int i, j;
};
template <Step... S>
struct Steps {};

namespace lanes_detail {
// The coordinates of step s, as a program writes them: tex + float2(−h, 0)
// and the like, and tex itself for the centre.
template <class F>
ZORAL_LANE vec2<F> Stepped(vec2<F> tex, Step s, float h, float v) {
  if (s.i == 0 && s.j == 0) return tex;
  const float dx = s.i < 0 ? -h : s.i > 0 ? h : 0.0f;
  const float dy = s.j < 0 ? -v : s.j > 0 ? v : 0.0f;
  return tex + vec2<F>(F(dx), F(dy));
}
}  // namespace lanes_detail

// Out{read of each step...}: an aggregate of the reads in the steps' order
// (std::array<vec4<F>, N>, or a program's struct of them), made in place.
template <class Out, class F, Step... S>
ZORAL_LANE Out SampleAroundLanes(const d3d9::SamplerRead* read, const d3d9::SamplerUnit* unit, vec2<F> tex, float h,
                                 float v, Steps<S...>) {
  using lanes_detail::Stepped;
  auto eachAlone = [&]() __attribute__((always_inline)) {
    return Out{vec4<F>(SampleLanes(read, unit, Stepped(tex, S, h, v)))...};
  };
  if constexpr (!Wide<F>) {
    return eachAlone();
  } else {
    constexpr int W = kLaneWidth<F>;
    using I = typename IntLanes<W>::R;
    using U = typename lanes_detail::Raw<W>::U;
    if (!read || !read->inlineReads || !read->linear || !lanes_detail::OffsetsFit(*read)) return eachAlone();
    // The columns and fractions of steps i = −1, 0, 1, and the rows of
    // steps j = −1, 0, 1. A step with i = 0 but j ≠ 0 reads at tex.x + 0,
    // which addresses as tex.x: x + 0 is x but for −0, and −0 · width − 0.5
    // is +0 · width − 0.5; likewise the rows.
    I column[3], row[3];
    F fx[3], fy[3];
    lanes_detail::Addresses<W>((tex.x + F(-h)).v, read->widthD, true, column[0], fx[0].v);
    lanes_detail::Addresses<W>(tex.x.v, read->widthD, true, column[1], fx[1].v);
    lanes_detail::Addresses<W>((tex.x + F(h)).v, read->widthD, true, column[2], fx[2].v);
    lanes_detail::Addresses<W>((tex.y + F(-v)).v, read->heightD, true, row[0], fy[0].v);
    lanes_detail::Addresses<W>(tex.y.v, read->heightD, true, row[1], fy[1].v);
    lanes_detail::Addresses<W>((tex.y + F(v)).v, read->heightD, true, row[2], fy[2].v);
    // The square's first column and row, x0 = x − 1 and y0 = y − 1; a lane
    // whose steps are not one texel apart, or whose square is not inside
    // (x0 < 0 or x0 > width − 4, the sign of x0 or of that bound − x0, as
    // SampleLanes tests), sends the block to the reads one by one. NaN and
    // huge coordinates are INT_MIN there, so such a lane is one of these.
    const U x0 = reinterpret_cast<U>(column[1]) - 1u, y0 = reinterpret_cast<U>(row[1]) - 1u;
    const U apart = (reinterpret_cast<U>(column[0]) ^ x0) | (reinterpret_cast<U>(column[2]) ^ (x0 + 2u)) |
                    (reinterpret_cast<U>(row[0]) ^ y0) | (reinterpret_cast<U>(row[2]) ^ (y0 + 2u));
    const U beyond = x0 | (static_cast<std::uint32_t>(read->width) - 4u - x0) | y0 |
                     (static_cast<std::uint32_t>(read->height) - 4u - y0);
    if (!AllZero(IntLanes<W>(reinterpret_cast<I>(apart)) | (IntLanes<W>(reinterpret_cast<I>(beyond)) >> 31)))
      return eachAlone();
    const std::uint32_t pitch = static_cast<std::uint32_t>(read->pitch);
    const U first = y0 * pitch + x0 * 4u;
    alignas(64) std::int32_t offsets[W];
    __builtin_memcpy(offsets, &first, sizeof offsets);
    // texel[r][c]: the texel at (x0 + c, y0 + r) of every lane, B, G, R, A
    // bytes (alpha 255 without it, which gives 1 exactly). Row r of lane
    // 4q + k is block q of rows[k]; transposed, rows[c] is column c.
    const std::uint8_t* bits = read->bits;
    const std::uint32_t opaque = read->hasAlpha ? 0 : 0xFF000000u;
    IntLanes<W> texel[4][4];
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
      F rows[4];
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k)
        rows[k] = LoadBlocks<W>([&](int q) __attribute__((always_inline)) {
          return bits + offsets[4 * q + k] + static_cast<std::size_t>(r) * pitch;
        });
      TransposeBlocks(rows);
#pragma GCC unroll 4
      for (int c = 0; c < 4; ++c) texel[r][c] = BitsOf(rows[c]) | IntLanes<W>(static_cast<std::int32_t>(opaque));
    }
    // Per channel, as SampleLanes: across[k][r][i] = lerp(left, right, fx) of
    // row r for the columns of step i, then each step's lerp(upper, lower,
    // fy) of its rows. (The reads are made in the aggregate returned, which
    // is the caller's: a copy of nine reads of sixteen lanes costs more than
    // a read.)
    F across[4][4][3];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k)
#pragma GCC unroll 4
      for (int r = 0; r < 4; ++r) {
        F byte[4];
#pragma GCC unroll 4
        for (int c = 0; c < 4; ++c) byte[c] = lanes_detail::Channel(texel[r][c], lanes_detail::kChannelShift[k]);
#pragma GCC unroll 3
        for (int i = 0; i < 3; ++i) across[k][r][i] = lerp(byte[i], byte[i + 1], fx[i]);
      }
    auto read = [&](Step s) __attribute__((always_inline)) {
      auto down = [&](int k) __attribute__((always_inline)) {
        return lerp(across[k][s.j + 1][s.i + 1], across[k][s.j + 2][s.i + 1], fy[s.j + 1]);
      };
      return vec4<F>(down(0), down(1), down(2), down(3));
    };
    return Out{read(S)...};
  }
}

}  // namespace platform::hlsl
