#include "timeline/RandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// The subtractive generator's first outputs (x 1e9) after seeding from 12345,
// worked out independently of this code.
constexpr std::int32_t kFromSeed12345[] = {860606660, 925464728, 418061483};

TEST(RandomSource, ANegativeSlotSeedsTheSharedSequenceOnceAndThenContinuesIt) {
  std::int32_t slot = -12345;
  for (std::int32_t expected : kFromSeed12345) {
    const double draw = RandomSource::Draw(slot);
    EXPECT_EQ(draw, expected * 1e-9);
    EXPECT_EQ(slot, 31);  // positive now: never re-seeds
  }
}

TEST(RandomSource, DrawsAreMultiplesOfABillionthInZeroToOne) {
  for (std::int32_t seed : {-1, -161803397, -32767, -777}) {
    std::int32_t slot = seed;
    for (int i = 0; i < 200; ++i) {
      const double draw = RandomSource::Draw(slot);
      ASSERT_GE(draw, 0.0);
      ASSERT_LT(draw, 1.0);
      const double billionths = draw * 1e9;
      ASSERT_NEAR(billionths, std::round(billionths), 1e-3) << seed;
    }
  }
}

// The constructor's 50 draws become the slots; each Next draws once more to
// pick a slot. After srand(7) slot 35 is picked twice (seeding the sequence,
// then continuing it), then slot 40, whose first use seeds it afresh. The
// values were worked out independently of this code.
TEST(RandomSource, TheFirstUseOfEachSlotSeedsFromItsDraw) {
  srand(7);
  RandomSource source;
  EXPECT_EQ(source.Next(), 189580918 * 1e-9);
  EXPECT_EQ(source.Next(), 315636393 * 1e-9);
  EXPECT_EQ(source.Next(), 163020896 * 1e-9);
  EXPECT_EQ(rand(), 17194);  // 50 + 3 draws of the C generator, no more
}

TEST(RandomSource, UniformSpansItsBoundsInEitherOrder) {
  srand(3);
  RandomSource source;
  for (int i = 0; i < 500; ++i) {
    EXPECT_EQ(source.Uniform(2, 2), 2.0);
    const double down = source.Uniform(5, 1);
    EXPECT_GT(down, 1.0);
    EXPECT_LE(down, 5.0);
  }
}

}  // namespace
