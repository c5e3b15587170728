#pragma once
// Permutes integers with the C runtime generator: each element but the last
// stays where it is with probability `keep`, and is otherwise exchanged with a
// later element. With keep 0 (every caller's value) the result is one cycle
// through all positions, so no element stays in place.
#include <cstdint>
#include <span>

// Copies `source` into `destination` (which may be the same array, and must be
// at least as long) and permutes it there. Two rand() calls per element that
// moves, one per element that stays.
void ProbabilisticShuffle(std::span<const std::int32_t> source, std::span<std::int32_t> destination, float keep);
