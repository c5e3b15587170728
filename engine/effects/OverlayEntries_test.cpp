/*
 * Checks the name format and the authored entry fields. Also checks that the middle passes consume
 * exactly as many C generator draws as the same number of direct shuffles.
 */
#include "engine/effects/OverlayEntries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <vector>

#include "timeline/ProbabilisticShuffle.h"

namespace {

TEST(OverlayEntries, NamesHaveThreeDigitsAndEntriesPlayAsAuthored) {
  EXPECT_EQ(OverlayName(2), "002");
  EXPECT_EQ(OverlayName(19), "019");
  EXPECT_EQ(OverlayName(123), "123");
  const SequenceEntry entry = PlainEntry("007");
  EXPECT_EQ(entry.name, "007");
  EXPECT_EQ(entry.speedFactor, 1.0f);
  EXPECT_EQ(entry.leadGap, 0.0f);
  EXPECT_EQ(entry.trailGap, 0.0f);
  EXPECT_EQ(entry.wrapper, nullptr);
}

TEST(OverlayEntries, ThePassesDrawOneShuffleEach) {
  // Zero passes checks that nothing is drawn when there is nothing to shuffle.
  for (const int passes : {0, 1, 3}) {
    // Reseeding with the same value before both runs means the next rand() matches only if both
    // consumed the same number of draws.
    std::srand(9);
    std::vector<std::int32_t> order(17);
    std::iota(order.begin(), order.end(), 0);
    for (int pass = 0; pass < passes; ++pass) ProbabilisticShuffle(order, order, 0.0f);
    const int next = std::rand();

    std::srand(9);
    MooSequencer sequencer(u"");
    AddShuffledMiddlePasses(sequencer, 2, 17, passes);
    EXPECT_EQ(std::rand(), next) << passes << " passes";
  }
}

}  // namespace
