/*
 * Picks, per number of varyings, a function that rebuilds pixel inputs from each pixel's triangle
 * corners and its four weights (b0, b1, b2, 1/q). Straightforward reloads the corners for every
 * pixel and interpolates one varying per operation; Avx512 keeps the last triangle's corners in
 * registers across a run of pixels and does up to four varyings at once. Both compute ((b0·v0 +
 * b1·v1) + b2·v2)·scale per lane, so their results match bit for bit.
 */
#include "platform/d3d9/WeightedInputs.h"

#include <immintrin.h>

#include "platform/d3d9/PixelQueue.h"
#include "platform/d3dx9/LaneIsa.h"

namespace platform::d3d9 {
namespace {

template <int kVaryings>
void Straightforward(const float* weights, const FastTriangle* const* triangles, int n, PixelInput* in) {
  for (int k = 0; k < n; ++k) {
    const FastTriangle& t = *triangles[k];
    // An aligned load: weights and each corner's vq must be 16-byte aligned.
    const __m128 w = _mm_load_ps(weights + 4 * k);
    // Shuffles 0x00, 0x55, 0xAA and 0xFF broadcast lanes 0, 1, 2 and 3 of the pixel's weights to
    // all four lanes.
    const __m128 b0 = _mm_shuffle_ps(w, w, 0x00), b1 = _mm_shuffle_ps(w, w, 0x55), b2 = _mm_shuffle_ps(w, w, 0xAA),
                 scale = _mm_shuffle_ps(w, w, 0xFF);
    #pragma GCC unroll 5
    for (int j = 0; j < kVaryings; ++j)
      _mm_storeu_ps(&in[k].TexCoord[j].x,
                    Interpolated(b0, b1, b2, scale, _mm_load_ps(t.corner[0]->vq + 4 * j),
                                 _mm_load_ps(t.corner[1]->vq + 4 * j), _mm_load_ps(t.corner[2]->vq + 4 * j)));
  }
}

// Varyings 0 .. 3 in one 512-bit register (the lanes of those beyond
// kVaryings masked off), a fifth in a 128-bit one. A run of pixels of one
// triangle loads its corners once.
template <int kVaryings>
__attribute__((target("avx512f"))) void Avx512(const float* weights, const FastTriangle* const* triangles, int n,
                                                PixelInput* in) {
  static_assert(kVaryings >= 2 && kVaryings <= 5 && kMaxVaryings == 5);
  constexpr int kWide = kVaryings < 4 ? kVaryings : 4;
  // One mask bit per float of the first kWide varyings: 2 varyings give 0x00FF, 3 give 0x0FFF, 4
  // or 5 give 0xFFFF.
  constexpr __mmask16 kMask = static_cast<__mmask16>((1u << (4 * kWide)) - 1);
  static_assert(sizeof(PixelInput::TexCoord[0]) == 16, "a pixel's varyings lie one after another");
  // Null, so the first pixel always loads its corners.
  const FastTriangle* last = nullptr;
  __m512 v0 = _mm512_setzero_ps(), v1 = v0, v2 = v0;
  __m128 x0 = _mm_setzero_ps(), x1 = x0, x2 = x0;
  for (int k = 0; k < n; ++k) {
    if (const FastTriangle* t = triangles[k]; t != last) {
      last = t;
      // The zero-masked load reads no float past the kWide varyings.
      v0 = _mm512_maskz_loadu_ps(kMask, t->corner[0]->vq);
      v1 = _mm512_maskz_loadu_ps(kMask, t->corner[1]->vq);
      v2 = _mm512_maskz_loadu_ps(kMask, t->corner[2]->vq);
      if constexpr (kVaryings == 5) {
        x0 = _mm_load_ps(t->corner[0]->vq + 16);
        x1 = _mm_load_ps(t->corner[1]->vq + 16);
        x2 = _mm_load_ps(t->corner[2]->vq + 16);
      }
    }
    const float* w = weights + 4 * k;
    const __m512 b0 = _mm512_set1_ps(w[0]), b1 = _mm512_set1_ps(w[1]), b2 = _mm512_set1_ps(w[2]),
                 scale = _mm512_set1_ps(w[3]);
    // Separate multiplies and adds in this order; fusing or regrouping them would change bits
    // against Straightforward.
    const __m512 r =
        _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(b0, v0), _mm512_mul_ps(b1, v1)), _mm512_mul_ps(b2, v2)),
                      scale);
    // The masked store leaves varyings beyond kVaryings as they were.
    _mm512_mask_storeu_ps(&in[k].TexCoord[0].x, kMask, r);
    if constexpr (kVaryings == 5)
      _mm_storeu_ps(&in[k].TexCoord[4].x, Interpolated(_mm_set1_ps(w[0]), _mm_set1_ps(w[1]), _mm_set1_ps(w[2]),
                                                       _mm_set1_ps(w[3]), x0, x1, x2));
  }
}

template <int kVaryings>
WeightedInputs For(bool straightforward) {
  if (!straightforward && platform::hlsl::CurrentLaneIsa() == platform::hlsl::LaneIsa::Avx512)
    return &Avx512<kVaryings>;
  return &Straightforward<kVaryings>;
}

}  // namespace

WeightedInputs WeightedInputsFor(int varyings, bool straightforward) {
  switch (varyings) {
    case 2: return For<2>(straightforward);
    case 3: return For<3>(straightforward);
    case 4: return For<4>(straightforward);
    // Any count other than 2, 3 or 4 takes the five-varying form.
    default: return For<5>(straightforward);
  }
}

}  // namespace platform::d3d9
