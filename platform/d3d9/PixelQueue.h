#pragma once
// The fast render path's covered pixels waiting for their program: shaded a
// block at a time, their colours written in the order they were queued, each
// channel as ChannelByte makes it (SSE2).
#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d9/Image.h"
#include "platform/d3d9/QueueRecord.h"
#include "platform/d3d9/Rasterizer.h"

namespace platform::d3d9 {

// The target's four bytes (B, G, R, A) for colour `c`; alpha 255 for a target
// without alpha.
[[gnu::always_inline]] inline void WriteColour(std::uint8_t* out, const hlsl::float4& c, bool opaque) {
  __m128 v = _mm_loadu_ps(&c.x);
  // ChannelByte: NaN and c <= 0 give 0, c >= 1 gives 255, else c · 255 + 0.5 truncated.
  __m128i positive = _mm_castps_si128(_mm_cmpgt_ps(v, _mm_setzero_ps()));
  __m128i full = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(1.0f)));
  __m128i rounded = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
  rounded = _mm_or_si128(_mm_and_si128(full, _mm_set1_epi32(255)), _mm_andnot_si128(full, rounded));
  rounded = _mm_and_si128(rounded, positive);
  rounded = _mm_shuffle_epi32(rounded, _MM_SHUFFLE(3, 0, 1, 2));  // R, G, B, A to B, G, R, A
  __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), rounded);
  std::uint32_t bgra = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
  if (opaque) bgra |= 0xFF000000u;
  std::memcpy(out, &bgra, 4);
}

class PixelQueue {
 public:
  static constexpr int kSize = 64;

  PixelQueue(const PixelProgram& program, const Image& colour)
      : program_(program), opaque_(colour.format() == D3DFMT_X8R8G8B8) {}

  PixelQueue(const PixelQueue&) = delete;
  PixelQueue& operator=(const PixelQueue&) = delete;

  // The input of the next pixel, whose colour goes to `out`; the varyings the
  // caller does not set stay +0. Flush before adding to a full queue.
  PixelInput& Add(std::uint8_t* out) {
    out_[count_] = out;
    return in_[count_++];
  }
  bool Full() const { return count_ == kSize; }

  // Records every pixel queued from now on into `record` (emptied): its
  // offset from `base` and its first `varyings` varyings. A record that
  // would pass its limit stops there and is left not whole.
  void RecordInto(QueueRecord& record, int varyings, const std::uint8_t* base) {
    record.count = 0;
    record.whole = true;
    record_ = &record;
    varyings_ = varyings;
    base_ = base;
  }

  // Queues the pixels of a whole record again, as RecordInto took them with
  // `varyings`, their colours going to the same offsets from `base`.
  void Replay(const QueueRecord& record, int varyings, std::uint8_t* base) {
    Flush();
    for (std::size_t i = 0; i < record.count; i += kSize) {
      const int n = static_cast<int>(std::min<std::size_t>(kSize, record.count - i));
      const float* inputs = record.inputs + i * varyings * 4;
      for (int k = 0; k < n; ++k, inputs += varyings * 4) {
        out_[k] = base + record.offsets[i + k];
        for (int j = 0; j < varyings; ++j) std::memcpy(&in_[k].TexCoord[j].x, inputs + 4 * j, 16);
      }
      count_ = n;
      Run();
    }
  }

  [[gnu::noinline]] void Flush() {
    if (count_ == 0) return;
    if (record_) Keep();
    Run();
  }

 private:
  void Run() {
    program_.RunBlock(in_, colour_, count_);
    for (int i = 0; i < count_; ++i) WriteColour(out_[i], colour_[i], opaque_);
    count_ = 0;
  }

  // The queued pixels added to the record.
  void Keep() {
    QueueRecord& r = *record_;
    if (r.limit - r.count < static_cast<std::size_t>(count_)) {
      r.whole = false;
      record_ = nullptr;
      return;
    }
    float* inputs = r.inputs + r.count * varyings_ * 4;
    for (int i = 0; i < count_; ++i, inputs += varyings_ * 4) {
      r.offsets[r.count + i] = static_cast<std::int32_t>(out_[i] - base_);
      for (int j = 0; j < varyings_; ++j) std::memcpy(inputs + 4 * j, &in_[i].TexCoord[j].x, 16);
    }
    r.count += count_;
  }

  const PixelProgram& program_;
  bool opaque_;
  int count_ = 0;
  PixelInput in_[kSize];
  hlsl::float4 colour_[kSize];
  std::uint8_t* out_[kSize];
  QueueRecord* record_ = nullptr;
  int varyings_ = 0;
  const std::uint8_t* base_ = nullptr;
};

}  // namespace platform::d3d9
