#pragma once
// The middle list that AddShuffledMiddlePasses makes, as the styles' text lays
// it out, and what every such list must be. For the styles' tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/OverlayEntries.h"
#include "timeline/ProbabilisticShuffle.h"

namespace testing_support {

// The names of `passes` passes over the animations numbered `first` to
// `first + count - 1`, drawn from the C generator as it stands: the numbers'
// own order shuffled once before each pass.
inline std::vector<std::string> ShuffledMiddleNames(int first, int count, int passes) {
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::vector<std::string> middle;
  for (int pass = 0; pass < passes; ++pass) {
    ProbabilisticShuffle(order, order, 0.0f);
    for (std::int32_t m : order) middle.push_back(OverlayName(first + m));
  }
  return middle;
}

// Each of the `count` names once in every pass, and none in the place it had
// in the pass before.
inline void ExpectShuffledPasses(const std::vector<std::string>& middle, int count, int passes) {
  ASSERT_EQ(middle.size(), static_cast<std::size_t>(count * passes));
  std::map<std::string, int> uses;
  for (const std::string& name : middle) ++uses[name];
  EXPECT_EQ(uses.size(), static_cast<std::size_t>(count));
  for (const auto& [name, used] : uses) EXPECT_EQ(used, passes) << name;
  for (int pass = 0; pass < passes; ++pass) {
    const std::set<std::string> names(middle.begin() + count * pass, middle.begin() + count * (pass + 1));
    EXPECT_EQ(names.size(), static_cast<std::size_t>(count)) << "pass " << pass << " is a permutation";
    for (int m = 0; pass > 0 && m < count; ++m)
      EXPECT_NE(middle[count * pass + m], middle[count * (pass - 1) + m]) << "pass " << pass << ", place " << m;
  }
}

}  // namespace testing_support
