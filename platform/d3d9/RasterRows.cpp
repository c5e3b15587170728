// The fast render path's rows of one triangle: the pixels it covers, found
// exactly from its integer edge functions, and their weights four pixels at a
// time (SSE2), every lane computed by ShadePixel's own operations in its
// order, so each pixel gets the reference path's values. The rows make the
// input of a pixel of one varying; the queue makes those of more varyings
// from the weights, a block at a time (WeightedInputs.h).
//
// A small triangle (edge values within 32 bits) tests every pixel of its
// bounds four at a time and gathers the covered ones, so that its few pixels
// per row still fill whole groups of four; a larger one finds each row's span
// by dividing and takes its pixels in groups along the row: sixteen at a time
// when the programs run on AVX-512 and the draw tests depth the usual way or
// not at all (every lane by the same operations), else four.
#if defined(__SSE2__)
#include <immintrin.h>

#include <algorithm>
#include <cstdlib>

#include "platform/d3d9/PixelQueue.h"
#include "platform/d3d9/RasterFast.h"

namespace platform::d3d9 {
namespace {

// The covered pixels of row py, lo .. hi (within the triangle's bounds);
// false for none.
bool RowSpan(const FastTriangle& t, int py, std::int64_t& lo, std::int64_t& hi) {
  lo = t.minX, hi = t.maxX;
  for (const Edge& e : t.edge) {
    std::int64_t k = e.b * py + e.c + e.bias;  // inside: a·px + k >= 0
    if (e.a > 0)
      lo = std::max(lo, CeilDiv(-k, e.a));
    else if (e.a < 0)
      hi = std::min(hi, FloorDiv(k, -e.a));
    else if (k < 0)
      return false;
  }
  return lo <= hi;
}

template <int kLane>
[[gnu::always_inline]] inline __m128 Lane(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

// b0 · v0 + b1 · v1 + b2 · v2, in that order.
[[gnu::always_inline]] inline __m128 Weighted(const __m128 (&b)[3], const __m128 (&v)[3]) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(b[0], v[0]), _mm_mul_ps(b[1], v[1])), _mm_mul_ps(b[2], v[2]));
}

// DepthValue of four values.
[[gnu::always_inline]] inline __m128i DepthValues(__m128 z) {
  __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(z, _mm_setzero_ps()));
  __m128i full = _mm_castps_si128(_mm_cmpge_ps(z, _mm_set1_ps(1.0f)));
  __m128i quantised = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(z, _mm_set1_ps(65535.0f)), _mm_set1_ps(0.5f)));
  quantised = _mm_or_si128(_mm_and_si128(full, _mm_set1_epi32(0xFFFF)), _mm_andnot_si128(full, quantised));
  return _mm_and_si128(quantised, positive);
}

// Weighted's b0 · v0 + b1 · v1 + b2 · v2 of sixteen lanes, in that order.
[[gnu::target("avx512f,avx512dq,avx512bw,avx512vl")]] inline __m512 Weighted16(const __m512 (&b)[3],
                                                                               const __m512 (&v)[3]) {
  return _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(b[0], v[0]), _mm512_mul_ps(b[1], v[1])), _mm512_mul_ps(b[2], v[2]));
}

// Pixel k's four floats of `rows` (sixteen pixels each) at values[4k .. 4k + 3].
// All-lane masked forms: GCC 12 warns of the unmasked ones' undefined lanes.
[[gnu::target("avx512f,avx512dq,avx512bw,avx512vl")]] inline void Transposed(const __m512 (&rows)[4], float* values) {
  constexpr __mmask16 kAll = 0xFFFF;
  const __m512 t0 = _mm512_maskz_unpacklo_ps(kAll, rows[0], rows[1]);
  const __m512 t1 = _mm512_maskz_unpackhi_ps(kAll, rows[0], rows[1]);
  const __m512 t2 = _mm512_maskz_unpacklo_ps(kAll, rows[2], rows[3]);
  const __m512 t3 = _mm512_maskz_unpackhi_ps(kAll, rows[2], rows[3]);
  // p[m]'s 128-bit part j: pixel 4j + m.
  const __m512 p0 = _mm512_shuffle_ps(t0, t2, 0x44), p1 = _mm512_shuffle_ps(t0, t2, 0xEE);
  const __m512 p2 = _mm512_shuffle_ps(t1, t3, 0x44), p3 = _mm512_shuffle_ps(t1, t3, 0xEE);
  const __m512 u0 = _mm512_maskz_shuffle_f32x4(kAll, p0, p1, 0x44), u1 = _mm512_maskz_shuffle_f32x4(kAll, p2, p3, 0x44);
  const __m512 u2 = _mm512_maskz_shuffle_f32x4(kAll, p0, p1, 0xEE), u3 = _mm512_maskz_shuffle_f32x4(kAll, p2, p3, 0xEE);
  _mm512_store_ps(values, _mm512_maskz_shuffle_f32x4(kAll, u0, u1, 0x88));
  _mm512_store_ps(values + 16, _mm512_maskz_shuffle_f32x4(kAll, u0, u1, 0xDD));
  _mm512_store_ps(values + 32, _mm512_maskz_shuffle_f32x4(kAll, u2, u3, 0x88));
  _mm512_store_ps(values + 48, _mm512_maskz_shuffle_f32x4(kAll, u2, u3, 0xDD));
}

// How a draw treats depth: not at all, the usual test (LESSEQUAL, written),
// or any other combination of test function and write.
enum class DepthMode { None, LessEqualWrite, Other };

// Up to four pixels: where their colour and depth are (byte offsets into the
// target's and the depth surface's first rows).
// One triangle's rows with its corners loaded.
template <int kVaryings, DepthMode kDepth>
class Rows {
 public:
  Rows(const FastTriangle& t, const DrawContext& cx, PixelQueue& queue) : t_(t), cx_(cx), queue_(queue) {
    const Corner &c0 = *t.corner[0], &c1 = *t.corner[1], &c2 = *t.corner[2];
    if constexpr (kVaryings == 1) vq_[0] = _mm_load_ps(c0.vq), vq_[1] = _mm_load_ps(c1.vq), vq_[2] = _mm_load_ps(c2.vq);
    z_[0] = _mm_set1_ps(c0.z), z_[1] = _mm_set1_ps(c1.z), z_[2] = _mm_set1_ps(c2.z);
    q_[0] = _mm_set1_ps(c0.q), q_[1] = _mm_set1_ps(c1.q), q_[2] = _mm_set1_ps(c2.q);
  }

  void Draw(int rowBegin, int rowEnd) {
    const int first = std::max(t_.minY, rowBegin), last = std::min(t_.maxY, rowEnd - 1);
    if (t_.small) return DrawSmall(first, last);
    for (int py = first; py <= last; ++py) {
      std::int64_t lo, hi;
      if (!RowSpan(t_, py, lo, hi)) continue;
      if (kDepth != DepthMode::Other && cx_.wide)
        Span16(py, static_cast<int>(lo), static_cast<int>(hi));
      else
        Span(py, static_cast<int>(lo), static_cast<int>(hi));
    }
  }

 private:
  // Rows first .. last: each row's covered run found by testing every pixel
  // of the bounds four at a time in 32-bit lanes, then gathered, so that the
  // runs of several rows are shaded four pixels at a time.
  void DrawSmall(int first, int last) {
    const int width = t_.maxX - t_.minX + 1;
    __m128i row[3], bias[3], stepX[3], stepY[3];
    #pragma GCC unroll 5
    for (int i = 0; i < 3; ++i) {
      const Edge& e = t_.edge[i];
      const auto at = static_cast<std::int32_t>(e.At(t_.minX, first) + e.bias);  // E + bias: inside when >= 0
      const auto a = static_cast<std::int32_t>(e.a);
      row[i] = _mm_setr_epi32(at, at + a, at + 2 * a, at + 3 * a);
      bias[i] = _mm_set1_epi32(static_cast<std::int32_t>(e.bias));
      stepX[i] = _mm_set1_epi32(4 * a);
      stepY[i] = _mm_set1_epi32(static_cast<std::int32_t>(e.b));
    }
    const std::uint64_t bounds = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    // One row's E + bias per edge for every pixel of the bounds, and the
    // gathered runs (E per edge, colour and depth offsets), with room for a
    // whole row and a group beyond.
    constexpr int kGather = 64, kRoom = kGather + kMaxSmallWidth + 4;
    alignas(16) std::int32_t rowValues[3][kMaxSmallWidth + 4];
    alignas(16) std::int32_t gathered[5][kRoom];
    int count = 0;
    auto shade = [&] {
      for (int n = 0; n < count; n += 4) {
        __m128 w[3];
        #pragma GCC unroll 5
        for (int i = 0; i < 3; ++i) w[i] = Weights(_mm_load_si128(reinterpret_cast<const __m128i*>(&gathered[i][n])));
        Shade(w, (1 << std::min(4, count - n)) - 1, gathered[3] + n, gathered[4] + n);
      }
      count = 0;
    };
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i colourLanes = _mm_slli_epi32(lanes, 2), depthLanes = _mm_slli_epi32(lanes, 1);
    for (int py = first; py <= last; ++py) {
      __m128i e[3] = {row[0], row[1], row[2]};
      std::uint64_t covered = 0;
      for (int x = 0; x < width; x += 4) {
        __m128i any = _mm_or_si128(_mm_or_si128(e[0], e[1]), e[2]);
        covered |= static_cast<std::uint64_t>(~_mm_movemask_ps(_mm_castsi128_ps(any)) & 15) << x;
        #pragma GCC unroll 5
        for (int i = 0; i < 3; ++i) {
          _mm_store_si128(reinterpret_cast<__m128i*>(&rowValues[i][x]), e[i]);
          e[i] = _mm_add_epi32(e[i], stepX[i]);
        }
      }
      covered &= bounds;
      if (covered) {
        // One run (a row of a triangle is), from lo for `run` pixels.
        const int lo = __builtin_ctzll(covered), run = 64 - __builtin_clzll(covered) - lo;
        // E without the bias, and the offsets of the run's pixels.
        const int x = t_.minX + lo;
        __m128i colour = _mm_add_epi32(_mm_set1_epi32(py * cx_.colourPitch + x * 4), colourLanes);
        __m128i depth = _mm_add_epi32(_mm_set1_epi32(py * cx_.depthPitch + x * 2), depthLanes);
        for (int k = 0; k < run; k += 4) {
          #pragma GCC unroll 3
          for (int i = 0; i < 3; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(&gathered[i][count + k]),
                             _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&rowValues[i][lo + k])),
                                           bias[i]));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(&gathered[3][count + k]), colour);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(&gathered[4][count + k]), depth);
          colour = _mm_add_epi32(colour, _mm_set1_epi32(16));
          depth = _mm_add_epi32(depth, _mm_set1_epi32(8));
        }
        count += run;
        if (count >= kGather) shade();
      }
      #pragma GCC unroll 5
      for (int i = 0; i < 3; ++i) row[i] = _mm_add_epi32(row[i], stepY[i]);
    }
    shade();
  }

  // Pixels lo .. hi of row py, four at a time.
  void Span(int py, int lo, int hi) {
    const Edge* edge = t_.edge;
    std::int64_t e[3] = {edge[0].At(lo, py), edge[1].At(lo, py), edge[2].At(lo, py)};
    for (int px = lo; px <= hi; px += 4) {
      __m128 b[3];
      #pragma GCC unroll 5
      for (int i = 0; i < 3; ++i) {
        const double at[4] = {static_cast<double>(e[i]), static_cast<double>(e[i] + edge[i].a),
                              static_cast<double>(e[i] + 2 * edge[i].a), static_cast<double>(e[i] + 3 * edge[i].a)};
        b[i] = Weights(at);
        e[i] += 4 * edge[i].a;
      }
      std::int32_t colour[4], depth[4];
      #pragma GCC unroll 5
      for (int k = 0; k < 4; ++k) {
        colour[k] = py * cx_.colourPitch + (px + k) * 4;
        depth[k] = py * cx_.depthPitch + (px + k) * 2;
      }
      Shade(b, (1 << std::min(4, hi - px + 1)) - 1, colour, depth);
    }
  }

  // Span and Shade sixteen pixels at a time, each lane by their operations in
  // their order: the same weights, depth test, 1/q, inputs and queue order.
  [[gnu::target("avx512f,avx512dq,avx512bw,avx512vl")]] void Span16(int py, int lo, int hi) {
    const __m512d invArea = _mm512_set1_pd(t_.invArea);
    const __m512i eight = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    __m512i e[3][2], step[3];  // each edge's values of the group's pixels 0-7 and 8-15
    #pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
      const Edge& edge = t_.edge[i];
      const __m512i a = _mm512_set1_epi64(edge.a);
      e[i][0] = _mm512_add_epi64(_mm512_set1_epi64(edge.At(lo, py)), _mm512_mullo_epi64(eight, a));
      e[i][1] = _mm512_add_epi64(e[i][0], _mm512_maskz_slli_epi64(0xFF, a, 3));
      step[i] = _mm512_maskz_slli_epi64(0xFF, a, 4);
    }
    __m512 z[3], q[3];
    #pragma GCC unroll 3
    for (int i = 0; i < 3; ++i) {
      z[i] = _mm512_set1_ps(_mm_cvtss_f32(z_[i]));
      q[i] = _mm512_set1_ps(_mm_cvtss_f32(q_[i]));
    }
    std::uint8_t* const colourRow = cx_.colourBits + py * cx_.colourPitch;
    for (int px = lo; px <= hi; px += 16) {
      __m512 b[3];
      #pragma GCC unroll 3
      for (int i = 0; i < 3; ++i) {
        const __m256 low = _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(_mm512_cvtepi64_pd(e[i][0]), invArea));
        const __m256 high = _mm512_maskz_cvtpd_ps(0xFF, _mm512_mul_pd(_mm512_cvtepi64_pd(e[i][1]), invArea));
        b[i] = _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1);
        e[i][0] = _mm512_add_epi64(e[i][0], step[i]);
        e[i][1] = _mm512_add_epi64(e[i][1], step[i]);
      }
      const int n = std::min(16, hi - px + 1);
      __mmask16 pixels = static_cast<__mmask16>((1u << n) - 1);
      if constexpr (kDepth == DepthMode::LessEqualWrite) {
        const __m512 depth = Weighted16(b, z);
        // DepthValues: 0 unless above 0, 0xFFFF from 1 on, else z · 65535 + 0.5 truncated.
        const __mmask16 positive = _mm512_cmp_ps_mask(depth, _mm512_setzero_ps(), _CMP_GT_OQ);
        const __mmask16 full = _mm512_cmp_ps_mask(depth, _mm512_set1_ps(1.0f), _CMP_GE_OQ);
        __m512i value = _mm512_maskz_cvttps_epi32(
            0xFFFF,
            _mm512_add_ps(_mm512_mul_ps(depth, _mm512_set1_ps(65535.0f)), _mm512_set1_ps(0.5f)));
        value = _mm512_mask_mov_epi32(value, full, _mm512_set1_epi32(0xFFFF));
        value = _mm512_maskz_mov_epi32(positive, value);
        const __m256i values = _mm512_maskz_cvtepi32_epi16(0xFFFF, value);
        auto* stored = reinterpret_cast<std::uint16_t*>(cx_.depthBits + (py * cx_.depthPitch + px * 2));
        pixels = _mm256_mask_cmple_epu16_mask(pixels, values, _mm256_maskz_loadu_epi16(pixels, stored));
        _mm256_mask_storeu_epi16(stored, pixels, values);
      }
      if (!pixels) continue;
      const __m512 rq = _mm512_div_ps(_mm512_set1_ps(1.0f), Weighted16(b, q));
      Queue16(b, rq, pixels, colourRow + px * 4);
    }
  }

  // The pixels of `pixels` (a bit each, side by side from `colour` on) queued
  // in order with weights `b` and 1/q `rq`: by their weights (b0, b1, b2,
  // 1/q), or with their one varying as Interpolated makes it.
  [[gnu::target("avx512f,avx512dq,avx512bw,avx512vl")]] void Queue16(const __m512 (&b)[3], __m512 rq,
                                                                      __mmask16 pixels, std::uint8_t* colour) {
    __m512 rows[4];  // per pixel: b0, b1, b2, 1/q, or the varying's x, y, z, w
    if constexpr (kVaryings == 1) {
      alignas(16) float vq[3][4];
      #pragma GCC unroll 3
      for (int i = 0; i < 3; ++i) _mm_store_ps(vq[i], vq_[i]);
      #pragma GCC unroll 4
      for (int c = 0; c < 4; ++c) {
        const __m512 v[3] = {_mm512_set1_ps(vq[0][c]), _mm512_set1_ps(vq[1][c]), _mm512_set1_ps(vq[2][c])};
        rows[c] = _mm512_mul_ps(Weighted16(b, v), rq);  // Interpolated
      }
    } else {
      rows[0] = b[0], rows[1] = b[1], rows[2] = b[2], rows[3] = rq;
    }
    alignas(64) float values[64];
    Transposed(rows, values);
    if constexpr (kVaryings > 1) {
      if (pixels == 0xFFFF && queue_.Room() >= 16) {
        queue_.AddWeightedRun(colour, t_, values, 16);
        if (queue_.Full()) queue_.Flush();
        return;
      }
    }
    for (unsigned left = pixels; left; left &= left - 1) {
      const int k = __builtin_ctz(left);
      if constexpr (kVaryings > 1) {
        queue_.AddWeighted(colour + 4 * k, t_, _mm_load_ps(values + 4 * k));
      } else {
        PixelInput& in = queue_.Add(colour + 4 * k);
        if constexpr (kVaryings == 1) _mm_storeu_ps(&in.TexCoord[0].x, _mm_load_ps(values + 4 * k));
      }
      if (queue_.Full()) queue_.Flush();
    }
  }

  // Barycentric weights of four pixels: each edge value times 1 / area,
  // rounded to float.
  __m128 Weights(const double (&e)[4]) const {
    const __m128d invArea = _mm_set1_pd(t_.invArea);
    __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_setr_pd(e[0], e[1]), invArea));
    __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_setr_pd(e[2], e[3]), invArea));
    return _mm_movelh_ps(low, high);
  }
  __m128 Weights(__m128i e) const {
    const __m128d invArea = _mm_set1_pd(t_.invArea);
    __m128 low = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(e), invArea));
    __m128 high = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(e, _MM_SHUFFLE(1, 0, 3, 2))), invArea));
    return _mm_movelh_ps(low, high);
  }

  // Up to four pixels (a bit each in `pixels`) with weights `b`: the depth
  // test, then the queue.
  void Shade(const __m128 (&b)[3], int pixels, const std::int32_t* colour, const std::int32_t* depth) {
    if constexpr (kDepth != DepthMode::None) pixels = DepthTest(b, pixels, depth);
    if (!pixels) return;
    __m128 rq = _mm_div_ps(_mm_set1_ps(1.0f), Weighted(b, q_));
    if (pixels & 1) Queue<0>(b, rq, colour[0]);
    if (pixels & 2) Queue<1>(b, rq, colour[1]);
    if (pixels & 4) Queue<2>(b, rq, colour[2]);
    if (pixels & 8) Queue<3>(b, rq, colour[3]);
  }

  // The pixels of `pixels` (a bit each) that pass the depth test, their depth
  // written where the state writes it.
  int DepthTest(const __m128 (&b)[3], int pixels, const std::int32_t* offset) {
    alignas(16) std::int32_t d[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(d), DepthValues(Weighted(b, z_)));
    const RasterState& state = cx_.state;
    #pragma GCC unroll 5
    for (int k = 0; k < 4; ++k) {
      if (!(pixels & (1 << k))) continue;
      auto* stored = reinterpret_cast<std::uint16_t*>(cx_.depthBits + offset[k]);
      const auto value = static_cast<std::uint16_t>(d[k]);
      if constexpr (kDepth == DepthMode::LessEqualWrite) {
        if (value <= *stored)
          *stored = value;
        else
          pixels &= ~(1 << k);
      } else {
        if (state.depthTest && !DepthPasses(state.depthFunc, value, *stored))
          pixels &= ~(1 << k);
        else if (state.depthWrite)
          *stored = value;
      }
    }
    return pixels;
  }

  template <int kLane>
  [[gnu::always_inline]] void Queue(const __m128 (&b)[3], __m128 rq, std::int32_t colour) {
    const __m128 b0 = Lane<kLane>(b[0]), b1 = Lane<kLane>(b[1]), b2 = Lane<kLane>(b[2]), scale = Lane<kLane>(rq);
    if constexpr (kVaryings > 1) {
      // (The queue makes the inputs of a block at once.)
      queue_.AddWeighted(cx_.colourBits + colour, t_, _mm_movelh_ps(_mm_unpacklo_ps(b0, b1), _mm_unpacklo_ps(b2, scale)));
    } else {
      PixelInput& in = queue_.Add(cx_.colourBits + colour);
      if constexpr (kVaryings == 1)
        _mm_storeu_ps(&in.TexCoord[0].x, Interpolated(b0, b1, b2, scale, vq_[0], vq_[1], vq_[2]));
    }
    if (queue_.Full()) queue_.Flush();
  }

  const FastTriangle& t_;
  const DrawContext& cx_;
  PixelQueue& queue_;
  __m128 vq_[3];  // the corners' varying × 1/q, of one varying
  __m128 z_[3], q_[3];
};

template <int kVaryings>
void DrawWith(const FastTriangle& t, int rowBegin, int rowEnd, const DrawContext& cx, PixelQueue& queue) {
  const RasterState& state = cx.state;
  if (!cx.depthBits)
    Rows<kVaryings, DepthMode::None>(t, cx, queue).Draw(rowBegin, rowEnd);
  else if (state.depthTest && state.depthWrite && state.depthFunc == D3DCMP_LESSEQUAL)
    Rows<kVaryings, DepthMode::LessEqualWrite>(t, cx, queue).Draw(rowBegin, rowEnd);
  else
    Rows<kVaryings, DepthMode::Other>(t, cx, queue).Draw(rowBegin, rowEnd);
}

}  // namespace

void DrawTriangleRows(const FastTriangle& t, int rowBegin, int rowEnd, const DrawContext& cx, PixelQueue& queue) {
  static_assert(kMaxVaryings == 5);
  switch (cx.varyings) {
    case 0: return DrawWith<0>(t, rowBegin, rowEnd, cx, queue);
    case 1: return DrawWith<1>(t, rowBegin, rowEnd, cx, queue);
    case 2: return DrawWith<2>(t, rowBegin, rowEnd, cx, queue);
    case 3: return DrawWith<3>(t, rowBegin, rowEnd, cx, queue);
    case 4: return DrawWith<4>(t, rowBegin, rowEnd, cx, queue);
    default: return DrawWith<5>(t, rowBegin, rowEnd, cx, queue);
  }
}

}  // namespace platform::d3d9
#endif
