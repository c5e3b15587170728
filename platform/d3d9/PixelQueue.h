#pragma once
// The fast render path's covered pixels waiting for their program: shaded a
// block at a time, their colours written in the order they were queued, each
// channel as ChannelByte makes it (SSE2).
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/Image.h"
#include "platform/d3d9/QueueRecord.h"
#include "platform/d3d9/RasterFast.h"
#include "platform/d3d9/Rasterizer.h"
#include "platform/d3d9/WeightedInputs.h"

namespace platform::d3d9 {

// A varying of a pixel with weights b0, b1, b2 and 1/q `scale` from its
// triangle's corners' varying × 1/q: (b0 · vq0 + b1 · vq1 + b2 · vq2) · scale,
// in that order (the rows' and a replay's one form).
[[gnu::always_inline]] inline __m128 Interpolated(__m128 b0, __m128 b1, __m128 b2, __m128 scale, __m128 vq0,
                                                  __m128 vq1, __m128 vq2) {
  return _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(b0, vq0), _mm_mul_ps(b1, vq1)), _mm_mul_ps(b2, vq2)), scale);
}

class PixelQueue {
 public:
  static constexpr int kSize = 64;

  // A queue of pixels with `varyings` varyings: with more than one, each is
  // queued by its triangle and weights (AddWeighted) and its inputs are made
  // a block at a time before the block is shaded.
  PixelQueue(const PixelProgram& program, const Image& colour, int varyings)
      : program_(program),
        opaque_(colour.format() == D3DFMT_X8R8G8B8),
        varyings_(varyings),
        weighted_(varyings > 1 ? WeightedInputsFor(varyings) : nullptr) {}

  PixelQueue(const PixelQueue&) = delete;
  PixelQueue& operator=(const PixelQueue&) = delete;

  // The input of the next pixel, whose colour goes to `out`; the varyings the
  // caller does not set stay +0. Flush before adding to a full queue.
  PixelInput& Add(std::uint8_t* out) {
    out_[count_] = out;
    return in_[count_++];
  }
  // The next pixel, whose colour goes to `out`, by its triangle and weights
  // (b0, b1, b2, 1/q), on a queue of more than one varying.
  void AddWeighted(std::uint8_t* out, const FastTriangle& t, __m128 weights) {
    out_[count_] = out;
    triangles_[count_] = &t;
    weights_[count_++] = weights;
  }
  // `n` pixels side by side from `out` on, of triangle `t`, with their
  // weights one after another (four floats each); the queue has room for them.
  void AddWeightedRun(std::uint8_t* out, const FastTriangle& t, const float* weights, int n) {
    for (int k = 0; k < n; ++k) AddWeighted(out + 4 * k, t, _mm_load_ps(weights + 4 * k));
  }
  bool Full() const { return count_ == kSize; }
  int Room() const { return kSize - count_; }

  // Records every pixel queued from now on into `record` (emptied): its
  // offset from `base`, and its input or its triangle and weights as Note
  // gives them. A record that would pass its limit stops there and is left
  // not whole.
  void RecordInto(QueueRecord& record, const std::uint8_t* base) {
    record.count = 0;
    record.whole = true;
    record_ = &record;
    base_ = base;
  }

  // Queues the pixels of a whole record again, with their first `varyings`
  // varyings, their colours going to the same offsets from `base`.
  void Replay(const QueueRecord& record, int varyings, std::uint8_t* base) {
    if (!record.byWeights) return ReplayInputs(record, varyings, base);
    ReplayWeighted(record, base);
  }

  [[gnu::noinline]] void Flush() {
    if (count_ == 0) return;
    if (record_) Keep();
    if (weighted_) weighted_(reinterpret_cast<const float*>(weights_), triangles_, count_, in_);
    Run();
  }

 private:
  // The block's colours, as the program makes their bytes, to their pixels;
  // alpha 255 on a target without alpha.
  void Run() {
    program_.RunBlockToBytes(in_, bgra_, count_, varyings_);
    const std::uint32_t alpha = opaque_ ? 0xFF000000u : 0;
    for (int i = 0; i < count_; ++i) {
      const std::uint32_t bytes = bgra_[i] | alpha;
      std::memcpy(out_[i], &bytes, 4);
    }
    count_ = 0;
  }

  void ReplayInputs(const QueueRecord& record, int varyings, std::uint8_t* base) {
    Flush();
    for (std::size_t i = 0; i < record.count; i += kSize) {
      const int n = static_cast<int>(std::min<std::size_t>(kSize, record.count - i));
      for (int k = 0; k < n; ++k) {
        out_[k] = base + record.offsets[i + k];
        if (varyings) _mm_storeu_ps(&in_[k].TexCoord[0].x, _mm_load_ps(record.values + 4 * (i + k)));
      }
      count_ = n;
      Run();
    }
  }

  // The varyings made from the weights as the rows made them (a record kept
  // by weights is one of more than one varying, as this queue's draw is).
  void ReplayWeighted(const QueueRecord& record, std::uint8_t* base) {
    Flush();
    for (std::size_t i = 0; i < record.count; i += kSize) {
      const int n = static_cast<int>(std::min<std::size_t>(kSize, record.count - i));
      for (int k = 0; k < n; ++k) out_[k] = base + record.offsets[i + k];
      weighted_(record.values + 4 * i, record.triangles + i, n, in_);
      count_ = n;
      Run();
    }
  }

  // The queued pixels added to the record.
  void Keep() {
    QueueRecord& r = *record_;
    if (r.limit - r.count < static_cast<std::size_t>(count_)) {
      r.whole = false;
      record_ = nullptr;
      return;
    }
    for (int i = 0; i < count_; ++i) {
      r.offsets[r.count + i] = static_cast<std::int32_t>(out_[i] - base_);
      if (r.byWeights) {
        r.triangles[r.count + i] = triangles_[i];
        _mm_store_ps(r.values + 4 * (r.count + i), weights_[i]);
      } else {
        _mm_store_ps(r.values + 4 * (r.count + i), _mm_loadu_ps(&in_[i].TexCoord[0].x));
      }
    }
    r.count += count_;
  }

  const PixelProgram& program_;
  bool opaque_;
  int varyings_;  // the inputs' varyings beyond these stay +0
  int count_ = 0;
  PixelInput in_[kSize];
  std::uint32_t bgra_[kSize];
  std::uint8_t* out_[kSize];
  QueueRecord* record_ = nullptr;
  const std::uint8_t* base_ = nullptr;
  WeightedInputs weighted_;
  const FastTriangle* triangles_[kSize];  // of a queue of pixels added by their weights
  __m128 weights_[kSize];
};

}  // namespace platform::d3d9
