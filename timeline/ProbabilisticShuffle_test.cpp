/*
 * Checks the copy and the number of rand() draws for short arrays and for keep 1, and the
 * single-cycle result for keep 0 across many seeds.
 */
#include "timeline/ProbabilisticShuffle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// The positions' successors of a permutation of 0..n-1 form one cycle.
bool IsOneCycle(const std::vector<std::int32_t>& permutation) {
  // Walks from position 0 through its successors. For {1, 2, 0} the walk 0, 1, 2, 0 takes 3 steps,
  // a full cycle, while {1, 0, 2} returns after 2 of 3 steps. The length bound stops the walk when
  // 0 is never reached again.
  std::size_t length = 0;
  std::int32_t at = 0;
  do {
    at = permutation[static_cast<std::size_t>(at)];
    ++length;
  } while (at != 0 && length <= permutation.size());
  return length == permutation.size();
}

TEST(ProbabilisticShuffle, ShortArraysAreOnlyCopied) {
  for (std::vector<std::int32_t> source : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{42}}) {
    srand(5);
    // Filled with -1 so that a missing copy would show.
    std::vector<std::int32_t> destination(source.size(), -1);
    ProbabilisticShuffle(source, destination, 0.0f);
    EXPECT_EQ(destination, source);
    srand(5);
    const int first = rand();
    srand(5);
    ProbabilisticShuffle(source, destination, 0.0f);
    EXPECT_EQ(rand(), first) << "no draw for " << source.size() << " elements";
  }
}

TEST(ProbabilisticShuffle, WithKeepZeroEveryResultIsOneCycle) {
  for (unsigned seed = 1; seed < 40; ++seed) {
    srand(seed);
    std::vector<std::int32_t> pair = {7, 9};
    // The same array serves as source and destination; with two elements the only possible move
    // swaps them.
    ProbabilisticShuffle(pair, pair, 0.0f);  // in place
    EXPECT_EQ(pair, (std::vector<std::int32_t>{9, 7}));

    std::vector<std::int32_t> ten(10);
    for (std::int32_t i = 0; i < 10; ++i) ten[static_cast<std::size_t>(i)] = i;
    std::vector<std::int32_t> shuffled(10);
    ProbabilisticShuffle(ten, shuffled, 0.0f);
    EXPECT_TRUE(IsOneCycle(shuffled)) << seed;
  }
}

TEST(ProbabilisticShuffle, KeepOneLeavesTheCopyWithOneDrawPerElementButTheLast) {
  const std::vector<std::int32_t> source = {4, 8, 15, 16, 23, 42};
  srand(11);
  // Six elements give five draws, one for each but the last; the sixth draw is the one that must
  // follow the shuffle.
  for (int i = 0; i < 5; ++i) rand();
  const int following = rand();
  srand(11);
  std::vector<std::int32_t> destination(source.size());
  ProbabilisticShuffle(source, destination, 1.0f);
  EXPECT_EQ(destination, source);
  EXPECT_EQ(rand(), following);
}

}  // namespace
