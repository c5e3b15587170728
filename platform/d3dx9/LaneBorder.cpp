// The lane reads of a sampler that addresses the border (BorderLanes in
// LaneVectors.h), one function a width, each compiled for its instruction set.
#include "platform/d3dx9/hlsl.h"

namespace platform::hlsl::lanes_detail {
namespace {

// All bits set in the lanes whose index i lies in [0, size): the sign of i
// and of size − 1 − i, the unsigned lanes wrapping.
template <int W>
ZORAL_LANE IntLanes<W> Within(typename Raw<W>::U i, std::uint32_t size) {
  return IntLanes<W>(~(reinterpret_cast<typename Raw<W>::I>(i | (size - 1 - i)) >> 31));
}
// The read of BorderLanes4, 8 and 16 over W lanes: each texel of a lane is its load where it
// lies inside the texture, else the border colour's bits, which give
// Sample's border floats as a texel's bytes × (1 / 255) do.
template <int W>
ZORAL_LANE void Read(const d3d9::SamplerRead& read, const std::int32_t* x0, const std::int32_t* y0, const float* fx,
                     const float* fy, float* rgba) {
  using I = typename Raw<W>::I;
  using U = typename Raw<W>::U;
  U ux, uy;
  __builtin_memcpy(&ux, x0, sizeof ux);
  __builtin_memcpy(&uy, y0, sizeof uy);
  const std::uint32_t width = read.width, height = read.height, pitch = read.pitch;
  const std::uint32_t opaque = read.hasAlpha ? 0 : 0xFF000000u;
  const IntLanes<W> column = Within<W>(ux, width), row = Within<W>(uy, height);
  const U first = uy * pitch + ux * 4u;
  // The texels at byte `offset` where `inside`, else the border's; a lane
  // outside loads texel (0, 0) and drops it.
  auto texels = [&](U offset, IntLanes<W> inside) __attribute__((always_inline)) {
    const I at = reinterpret_cast<I>(offset) & inside.v;
    alignas(64) std::int32_t offsets[W];
    __builtin_memcpy(offsets, &at, sizeof offsets);
    const IntLanes<W> loaded = [&]<std::size_t... J>(std::index_sequence<J...>) __attribute__((always_inline)) {
      auto texel = [&](std::size_t j) __attribute__((always_inline)) {
        std::uint32_t t;
        __builtin_memcpy(&t, read.bits + offsets[j], 4);
        return t;
      };
      return IntLanes<W>(reinterpret_cast<I>(U{texel(J)...} | opaque));
    }(std::make_index_sequence<W>{});
    return IntLanes<W>((loaded.v & inside.v) | (static_cast<std::int32_t>(read.borderTexel) & ~inside.v));
  };
  FloatLanes<W> r[4];
  if (!read.linear) {
    const IntLanes<W> a = texels(first, column & row);
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) r[k] = Channel(a, kChannelShift[k]);
  } else {
    const IntLanes<W> nextColumn = Within<W>(ux + 1u, width), nextRow = Within<W>(uy + 1u, height);
    FloatLanes<W> fxs, fys;
    __builtin_memcpy(&fxs.v, fx, sizeof fxs.v);
    __builtin_memcpy(&fys.v, fy, sizeof fys.v);
    Bilinear(texels(first, column & row), texels(first + 4u, nextColumn & row), texels(first + pitch, column & nextRow),
             texels(first + pitch + 4u, nextColumn & nextRow), fxs, fys, r);
  }
  for (int k = 0; k < 4; ++k) __builtin_memcpy(rgba + k * W, &r[k].v, sizeof r[k].v);
}

}  // namespace

void BorderLanes4(const d3d9::SamplerRead& read, const std::int32_t* x0, const std::int32_t* y0, const float* fx,
                  const float* fy, float* rgba) {
  Read<4>(read, x0, y0, fx, fy, rgba);
}
__attribute__((target("avx2"))) void BorderLanes8(const d3d9::SamplerRead& read, const std::int32_t* x0,
                                                  const std::int32_t* y0, const float* fx, const float* fy,
                                                  float* rgba) {
  Read<8>(read, x0, y0, fx, fy, rgba);
}
__attribute__((target("avx512f,avx512dq,avx512bw,avx512vl"))) void BorderLanes16(
    const d3d9::SamplerRead& read, const std::int32_t* x0, const std::int32_t* y0, const float* fx, const float* fy,
    float* rgba) {
  Read<16>(read, x0, y0, fx, fy, rgba);
}

}  // namespace platform::hlsl::lanes_detail
