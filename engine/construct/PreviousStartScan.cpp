#include "engine/construct/PreviousStartScan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace constr {
namespace {

constexpr float kNothing = -std::numeric_limits<float>::infinity();

bool AnyAbovePortable(const float* previous, const float* reversedGap, float best) {
  bool above = false;
  for (int k = 0; k < 32; ++k) above |= previous[k] + reversedGap[k] > best;
  return above;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool AnyAboveAvx2(const float* previous, const float* reversedGap, float best) {
  const __m256 limit = _mm256_set1_ps(best);
  __m256 above = _mm256_setzero_ps();
  for (int k = 0; k < 32; k += 8) {
    const __m256 sum = _mm256_add_ps(_mm256_loadu_ps(previous + k), _mm256_loadu_ps(reversedGap + k));
    above = _mm256_or_ps(above, _mm256_cmp_ps(sum, limit, _CMP_GT_OQ));
  }
  return _mm256_movemask_ps(above) != 0;
}

__attribute__((target("avx512f"))) bool AnyAboveAvx512(const float* previous, const float* reversedGap,
                                                         float best) {
  const __m512 limit = _mm512_set1_ps(best);
  const __m512 low = _mm512_add_ps(_mm512_loadu_ps(previous), _mm512_loadu_ps(reversedGap));
  const __m512 high = _mm512_add_ps(_mm512_loadu_ps(previous + 16), _mm512_loadu_ps(reversedGap + 16));
  return (_mm512_cmp_ps_mask(low, limit, _CMP_GT_OQ) | _mm512_cmp_ps_mask(high, limit, _CMP_GT_OQ)) != 0;
}
#endif

}  // namespace

bool PreviousStartScan::Supported(Instructions instructions) {
  switch (instructions) {
    case Instructions::kBest:
    case Instructions::kPortable: return true;
#if defined(__x86_64__)
    case Instructions::kAvx2: return __builtin_cpu_supports("avx2");
    case Instructions::kAvx512: return __builtin_cpu_supports("avx512f");
#else
    default: return false;
#endif
  }
  return false;
}

namespace {

using AnyAboveFn = bool (*)(const float*, const float*, float);

AnyAboveFn AnyAboveFor(PreviousStartScan::Instructions instructions) {
  using Instructions = PreviousStartScan::Instructions;
  if (!PreviousStartScan::Supported(instructions)) throw std::invalid_argument("PreviousStartScan: instructions not supported");
#if defined(__x86_64__)
  if (instructions == Instructions::kAvx512) return AnyAboveAvx512;
  if (instructions == Instructions::kAvx2) return AnyAboveAvx2;
  if (instructions == Instructions::kBest) {
    if (PreviousStartScan::Supported(Instructions::kAvx512)) return AnyAboveAvx512;
    if (PreviousStartScan::Supported(Instructions::kAvx2)) return AnyAboveAvx2;
  }
#endif
  return AnyAbovePortable;
}

void RequireSameLengths(std::size_t slack, std::span<const float> previous, std::span<float> row,
                        std::span<std::int32_t> choices) {
  if (previous.size() != slack + 1 || row.size() != slack + 1 || choices.size() != slack + 1)
    throw std::invalid_argument("PreviousStartScan: rows of different lengths");
}

}  // namespace

PreviousStartScan::PreviousStartScan(std::span<const float> gap, Instructions instructions)
    : slack_(static_cast<std::int32_t>(gap.size()) - 1), reversedGap_(gap.rbegin(), gap.rend()),
      anyAbove_(AnyAboveFor(instructions)) {
  static_assert(kBlock == 32, "the vectorised comparisons work on 32 values");
  if (gap.empty()) throw std::invalid_argument("PreviousStartScan: no gap penalties");
  for (float penalty : gap)
    if (penalty > 0.0f) throw std::invalid_argument("PreviousStartScan: a gap penalty above 0");
  const std::size_t blocks = (gap.size() + kBlock - 1) / kBlock;
  blockMaximum_.resize(blocks);
  laterMaximum_.resize(blocks);
}

void PreviousStartScan::ChooseReference(std::span<const float> gap, std::span<const float> previous,
                                        std::span<float> row, std::span<std::int32_t> choices) {
  const auto slack = static_cast<std::int32_t>(gap.size()) - 1;
  RequireSameLengths(gap.size() - 1, previous, row, choices);
  std::int32_t choice = 0;
  for (std::int32_t t = 0; t <= slack; ++t) {
    std::int32_t bestJ = choice;
    float best = previous[choice] + gap[t - choice];
    for (std::int32_t j = choice + 1; j <= t; ++j) {
      const float value = previous[j] + gap[t - j];
      if (value > best) {
        best = value;
        bestJ = j;
      }
    }
    choice = bestJ;
    row[t] += best;
    choices[t] = choice;
  }
}

void PreviousStartScan::Choose(std::span<const float> previous, std::span<float> row,
                               std::span<std::int32_t> choices) {
  RequireSameLengths(static_cast<std::size_t>(slack_), previous, row, choices);
  const std::int32_t slack = slack_;
  const auto blocks = static_cast<std::int32_t>(blockMaximum_.size());

  // The largest number of each block and of everything from it on; values
  // that are not numbers never win and do not count.
  for (std::int32_t b = 0; b < blocks; ++b) {
    float largest = kNothing;
    const std::int32_t end = std::min(slack, b * kBlock + kBlock - 1);
    for (std::int32_t j = b * kBlock; j <= end; ++j)
      if (previous[j] > largest) largest = previous[j];
    blockMaximum_[b] = largest;
  }
  float later = kNothing;
  for (std::int32_t b = blocks - 1; b >= 0; --b) {
    if (blockMaximum_[b] > later) later = blockMaximum_[b];
    laterMaximum_[b] = later;
  }

  const float* prev = previous.data();
  std::int32_t choice = 0;
  for (std::int32_t t = 0; t <= slack; ++t) {
    // gap[t - j] == reversedGap_[offset + j]
    const float* gapOf = reversedGap_.data() + (slack - t);
    std::int32_t bestJ = choice;
    float best = prev[choice] + gapOf[choice];
    // A first value that is not a number is never replaced.
    std::int32_t j = std::isnan(best) ? t + 1 : choice + 1;
    while (j <= t) {
      const std::int32_t block = j / kBlock;
      // previous[j] + gap < previous[j]: no later j can beat a best at least
      // as large as every previous value from here on.
      if (laterMaximum_[block] <= best) break;
      const std::int32_t blockEnd = std::min(t, block * kBlock + kBlock - 1);
      if (blockMaximum_[block] <= best) {
        j = blockEnd + 1;
        continue;
      }
      if (j == block * kBlock && blockEnd == j + kBlock - 1 && !anyAbove_(prev + j, gapOf + j, best)) {
        j = blockEnd + 1;
        continue;
      }
      for (; j <= blockEnd; ++j) {
        const float value = prev[j] + gapOf[j];
        if (value > best) {
          best = value;
          bestJ = j;
        }
      }
    }
    choice = bestJ;
    row[t] += best;
    choices[t] = choice;
  }
}

}  // namespace constr
