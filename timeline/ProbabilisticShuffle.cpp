/*
 * Copies, then permutes in one forward pass: each position but the last is swapped with a random
 * later one, unless a draw falls under the keep threshold.
 */
#include "timeline/ProbabilisticShuffle.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/crt/crt.h"

void ProbabilisticShuffle(std::span<const std::int32_t> source, std::span<std::int32_t> destination, float keep) {
  if (destination.size() < source.size()) throw std::length_error("ProbabilisticShuffle: destination too short");
  if (source.data() != destination.data()) std::copy(source.begin(), source.end(), destination.begin());
  const auto n = static_cast<std::int64_t>(source.size());
  // With keep 0 the threshold is 0 and no draw falls below it, so every position swaps.
  const float keepBelow = keep * (ZORAL_RAND_MAX + 1);
  // Signed counts make i + 1 < n false for 0 or 1 elements, so short arrays draw nothing.
  for (std::int64_t i = 0; i + 1 < n; ++i) {
    if (static_cast<float>(std::rand()) < keepBelow) continue;
    const std::int64_t partner = i + 1 + std::rand() % (n - 1 - i);
    std::swap(destination[static_cast<std::size_t>(i)], destination[static_cast<std::size_t>(partner)]);
  }
}
