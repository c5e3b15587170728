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

std::int32_t BlockWinnerPortable(const float* previous, const float* gap, float best, std::int32_t first,
                                 std::int32_t last) {
  std::int32_t winner = -1;
  for (std::int32_t k = first; k <= last; ++k) {
    const float value = previous[k] + gap[k];
    if (value > best) {
      best = value;
      winner = k;
    }
  }
  return winner;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) std::int32_t BlockWinnerAvx2(const float* previous, const float* gap, float best,
                                                             std::int32_t first, std::int32_t last) {
  const __m256 limit = _mm256_set1_ps(best);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i from = _mm256_set1_epi32(first - 1);
  const __m256i to = _mm256_set1_epi32(last + 1);
  __m256 sums[4], above[4];
  __m256 any = _mm256_setzero_ps();
  for (int q = 0; q < 4; ++q) {
    const __m256i index = _mm256_add_epi32(lanes, _mm256_set1_epi32(8 * q));
    const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(index, from), _mm256_cmpgt_epi32(to, index));
    sums[q] = _mm256_add_ps(_mm256_loadu_ps(previous + 8 * q), _mm256_loadu_ps(gap + 8 * q));
    above[q] = _mm256_and_ps(_mm256_cmp_ps(sums[q], limit, _CMP_GT_OQ), _mm256_castsi256_ps(inside));
    any = _mm256_or_ps(any, above[q]);
  }
  if (_mm256_movemask_ps(any) == 0) return -1;
  // The largest of the sums above `best`, then the first lane holding it.
  const __m256 nothing = _mm256_set1_ps(kNothing);
  __m256 top = nothing;
  for (int q = 0; q < 4; ++q) top = _mm256_max_ps(top, _mm256_blendv_ps(nothing, sums[q], above[q]));
  top = _mm256_max_ps(top, _mm256_permute2f128_ps(top, top, 1));
  top = _mm256_max_ps(top, _mm256_permute_ps(top, 0b01001110));
  top = _mm256_max_ps(top, _mm256_permute_ps(top, 0b10110001));
  std::uint32_t holders = 0;
  for (int q = 0; q < 4; ++q) {
    const __m256 holds = _mm256_and_ps(_mm256_cmp_ps(sums[q], top, _CMP_EQ_OQ), above[q]);
    holders |= static_cast<std::uint32_t>(_mm256_movemask_ps(holds)) << (8 * q);
  }
  return __builtin_ctz(holders);
}

// Every lane of a 512-bit operation. The masked forms with every lane set
// stand in for the plain ones, which leave GCC 12 warning about their
// undefined pass-through operand.
constexpr __mmask16 kAll512 = 0xFFFF;

__attribute__((target("avx512f"))) inline __m512 Max512(__m512 a, __m512 b) {
  return _mm512_mask_max_ps(a, kAll512, a, b);
}

__attribute__((target("avx512f"))) std::int32_t BlockWinnerAvx512(const float* previous, const float* gap, float best,
                                                                  std::int32_t first, std::int32_t last) {
  const std::uint32_t inside = (0xFFFFFFFFu >> (31 - last)) & (0xFFFFFFFFu << first);
  const __m512 limit = _mm512_set1_ps(best);
  const __m512 low = _mm512_add_ps(_mm512_loadu_ps(previous), _mm512_loadu_ps(gap));
  const __m512 high = _mm512_add_ps(_mm512_loadu_ps(previous + 16), _mm512_loadu_ps(gap + 16));
  const __mmask16 lowAbove = _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(inside), low, limit, _CMP_GT_OQ);
  const __mmask16 highAbove = _mm512_mask_cmp_ps_mask(static_cast<__mmask16>(inside >> 16), high, limit, _CMP_GT_OQ);
  if ((lowAbove | highAbove) == 0) return -1;
  // The largest of the sums above `best`, then the first lane holding it.
  const __m512 nothing = _mm512_set1_ps(kNothing);
  __m512 largest = Max512(_mm512_mask_blend_ps(lowAbove, nothing, low), _mm512_mask_blend_ps(highAbove, nothing, high));
  largest = Max512(largest, _mm512_mask_shuffle_f32x4(largest, kAll512, largest, largest, 0b01001110));
  largest = Max512(largest, _mm512_mask_shuffle_f32x4(largest, kAll512, largest, largest, 0b10110001));
  largest = Max512(largest, _mm512_mask_permute_ps(largest, kAll512, largest, 0b01001110));
  largest = Max512(largest, _mm512_mask_permute_ps(largest, kAll512, largest, 0b10110001));
  const std::uint32_t holders =
      _mm512_mask_cmp_ps_mask(lowAbove, low, largest, _CMP_EQ_OQ) |
      (static_cast<std::uint32_t>(_mm512_mask_cmp_ps_mask(highAbove, high, largest, _CMP_EQ_OQ)) << 16);
  return __builtin_ctz(holders);
}
#endif

PreviousStartScan::BlockWinnerFn BlockWinnerFor(PreviousStartScan::Instructions instructions) {
  using Instructions = PreviousStartScan::Instructions;
  if (!PreviousStartScan::Supported(instructions))
    throw std::invalid_argument("PreviousStartScan: instructions the processor does not have");
#if defined(__x86_64__)
  if (instructions == Instructions::kBest) {
    if (PreviousStartScan::Supported(Instructions::kAvx512)) return BlockWinnerAvx512;
    if (PreviousStartScan::Supported(Instructions::kAvx2)) return BlockWinnerAvx2;
  }
  if (instructions == Instructions::kAvx512) return BlockWinnerAvx512;
  if (instructions == Instructions::kAvx2) return BlockWinnerAvx2;
#endif
  return BlockWinnerPortable;
}

void RequireSameLengths(std::size_t slack, std::span<const float> previous, std::span<float> row,
                        std::span<std::int32_t> choices) {
  if (previous.size() != slack + 1 || row.size() != slack + 1 || choices.size() != slack + 1)
    throw std::invalid_argument("PreviousStartScan: rows of different lengths");
}

}  // namespace

bool PreviousStartScan::Supported(Instructions instructions) {
  switch (instructions) {
    case Instructions::kBest:
    case Instructions::kPortable:
      return true;
#if defined(__x86_64__)
    case Instructions::kAvx2:
      return __builtin_cpu_supports("avx2");
    case Instructions::kAvx512:
      return __builtin_cpu_supports("avx512f");
#else
    default:
      return false;
#endif
  }
  return false;
}

PreviousStartScan::PreviousStartScan(std::span<const float> gap, Instructions instructions)
    : slack_(static_cast<std::int32_t>(gap.size()) - 1), blockWinner_(BlockWinnerFor(instructions)) {
  if (gap.empty()) throw std::invalid_argument("PreviousStartScan: no gap penalties");
  for (float penalty : gap)
    if (penalty > 0.0f) throw std::invalid_argument("PreviousStartScan: a gap penalty above 0");
  reversedGap_.assign(gap.rbegin(), gap.rend());
  reversedGap_.resize(gap.size() + kBlock, kNothing);
  rising_ = std::is_sorted(gap.begin(), gap.end()) && std::none_of(gap.begin(), gap.end(), [](float p) {
              return std::isnan(p);
            });
  const std::size_t blocks = (gap.size() + kBlock - 1) / kBlock;
  previous_.resize(blocks * kBlock);
  if (rising_) {
    records_.resize(gap.size());
    return;
  }
  // Held as the largest so far, the bound needs no order of the penalties.
  gapBound_.resize(gap.size());
  float largest = kNothing;
  for (std::size_t e = 0; e < gap.size(); ++e) gapBound_[e] = largest = std::max(largest, gap[e]);
  leaves_ = 1;
  while (static_cast<std::size_t>(leaves_) < blocks) leaves_ *= 2;
  maximum_.assign(2 * static_cast<std::size_t>(leaves_), kNothing);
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

void PreviousStartScan::BuildMaxima() {
  const auto blocks = static_cast<std::int32_t>(previous_.size()) / kBlock;
  for (std::int32_t b = 0; b < blocks; ++b) {
    // std::max keeps its first operand when the second is not a number.
    float largest = kNothing;
    for (std::int32_t k = 0; k < kBlock; ++k) largest = std::max(largest, previous_[b * kBlock + k]);
    maximum_[leaves_ + b] = largest;
  }
  for (std::int32_t node = leaves_ - 1; node >= 1; --node)
    maximum_[node] = std::max(maximum_[2 * node], maximum_[2 * node + 1]);
}

std::int32_t PreviousStartScan::RangeChoice(std::int32_t t, std::int32_t choice, float& best) const {
  const float* prev = previous_.data();
  // gap[t - j] == gapOf[j]
  const float* gapOf = reversedGap_.data() + (slack_ - t);
  std::int32_t bestJ = choice;
  const std::int32_t from = choice + 1;
  if (from > t) return bestJ;
  const std::int32_t firstLeaf = from / kBlock, lastLeaf = t / kBlock;

  // The nodes still to visit, the leftmost on top: node, first leaf, leaf count.
  struct Pending {
    std::int32_t node, first, count;
  };
  Pending pending[64];
  int depth = 0;
  pending[depth++] = {1, 0, leaves_};
  while (depth > 0) {
    const Pending at = pending[--depth];
    if (at.first > lastLeaf || at.first + at.count <= firstLeaf) continue;
    // Every j the node holds from a on gives at most its largest previous
    // value plus the largest penalty of a gap up to t - a.
    const std::int32_t a = std::max(at.first * kBlock, from);
    if (maximum_[at.node] + gapBound_[t - a] <= best) continue;
    if (at.count > 1) {
      const std::int32_t half = at.count / 2;
      pending[depth++] = {2 * at.node + 1, at.first + half, half};
      pending[depth++] = {2 * at.node, at.first, half};
      continue;
    }
    const std::int32_t base = at.first * kBlock;
    const std::int32_t winner =
        blockWinner_(prev + base, gapOf + base, best, a - base, std::min(t, base + kBlock - 1) - base);
    if (winner < 0) continue;
    bestJ = base + winner;
    best = prev[bestJ] + gapOf[bestJ];
  }
  return bestJ;
}

std::int32_t PreviousStartScan::RecordChoice(std::int32_t t, std::int32_t choice, float& best, std::int32_t first,
                                             std::int32_t last) const {
  const float* prev = previous_.data();
  // gap[t - j] == gapOf[j]
  const float* gapOf = reversedGap_.data() + (slack_ - t);
  std::int32_t bestJ = choice;
  // Runs of records still to visit, the leftmost on top: records_[first ..
  // last - 1]. Records rise, so the last of a run has its largest previous
  // value; penalties fall with j, so the first has its largest penalty.
  struct Pending {
    std::int32_t first, last;
  };
  Pending pending[64];
  int depth = 0;
  pending[depth++] = {first, last};
  while (depth > 0) {
    const Pending at = pending[--depth];
    const float top = prev[records_[at.last - 1]];
    if (top + gapOf[records_[at.first]] <= best) continue;
    if (at.last - at.first > kFewRecords) {
      const std::int32_t middle = at.first + (at.last - at.first) / 2;
      pending[depth++] = {middle, at.last};
      pending[depth++] = {at.first, middle};
      continue;
    }
    for (std::int32_t k = at.first; k < at.last; ++k) {
      const std::int32_t j = records_[k];
      if (top + gapOf[j] <= best) break;
      const float value = prev[j] + gapOf[j];
      if (value > best) {
        best = value;
        bestJ = j;
      }
    }
  }
  return bestJ;
}

void PreviousStartScan::Choose(std::span<const float> previous, std::span<float> row, std::span<std::int32_t> choices) {
  RequireSameLengths(static_cast<std::size_t>(slack_), previous, row, choices);
  std::copy(previous.begin(), previous.end(), previous_.begin());
  std::fill(previous_.begin() + slack_ + 1, previous_.end(), kNothing);
  if (!rising_) BuildMaxima();
  const float* prev = previous_.data();
  const float* reversedGap = reversedGap_.data();
  std::int32_t* records = records_.data();
  // With penalties that never fall, a j whose previous value is no greater
  // than that of an earlier j in the scan never wins, nor can any j beat the
  // choice without exceeding its previous value: only the records, the starts
  // that exceed every one from the choice to them, can win. They are
  // records[first .. last - 1]; `top` is the last one's previous value (the
  // choice's while there is none).
  std::int32_t first = 0, last = 0;
  float top = prev[0];
  std::int32_t choice = 0;
  const bool rising = rising_;
  const std::int32_t slack = slack_;
  for (std::int32_t t = 0; t <= slack; ++t) {
    if (rising && t > choice && prev[t] > top) {
      records[last++] = t;
      top = prev[t];
    }
    float best = prev[choice] + reversedGap[slack - t + choice];
    // A first value that is not a number is never replaced.
    if (!std::isnan(best)) {
      if (!rising) {
        choice = RangeChoice(t, choice, best);
      } else {
        if (first < last && !(top + reversedGap[slack - t + records[first]] <= best)) {
          choice = RecordChoice(t, choice, best, first, last);
          // The records after the new choice are those from it on.
          while (first < last && records[first] <= choice) ++first;
        }
        // The best value never falls from one t to the next (the choice's
        // penalty only rises), and no sum exceeds its previous value: records
        // whose previous value is no greater than the best never win. Records
        // rise, so they are the first ones.
        while (first < last && prev[records[first]] <= best) ++first;
      }
    }
    row[t] += best;
    choices[t] = choice;
  }
}

}  // namespace constr
