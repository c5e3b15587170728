/*
 * Table-driven checks: each case sets a mapping, prepares it for a frame size, applies it, and for
 * size-scaled types also checks the truncated integer. Further tests check that Prepare leaves the
 * input bounds and the original mapping alone, and that truncation gives the 32-bit minimum out of
 * range and for NaN.
 */
#include "timeline/ParamMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ParamMapping, MapsAndScalesByTheOutputSize) {
  struct Case {
    const char* name;
    LONG type;
    double inMin, inMax, outMin, outMax;
    int width, height;
    double value;
    bool integral;
    double want;
    LONG written;  // the value written as an integer, for integral mappings
  };
  // Worked values: linear gives 10 + 0.25 × (20 − 10) = 12.5. Root area gives sqrt(640 × 480) ≈
  // 554.3, times 0.1 ≈ 55.4, which truncates to 55. "... also scaled" turns 0.5 into 360 by width
  // 720 and returns that minimum. A zero size scales both bounds to 0.
  const Case cases[] = {
      {"identity", 0, 0, 1, 10, 20, 720, 576, 0.25, false, 0.25, 0},
      {"linear", 1, 0, 1, 10, 20, 720, 576, 0.25, false, 12.5, 0},
      {"by width", 2, 0, 1, 0, 1, 720, 576, 0.5, true, 360, 360},
      {"by height", 3, 0, 1, 0, 1, 720, 576, 0.5, true, 288, 288},
      {"by root area", 4, 0, 1, 0, 0.1, 640, 480, 1.0, true, std::sqrt(640.0 * 480.0) * 0.1, 55},
      {"an unknown type maps without scaling", 9, 0, 2, 0, 1, 720, 576, 1, false, 0.5, 0},
      {"an empty input range gives the output minimum", 1, 3, 3, 10, 20, 720, 576, 5, false, 10, 0},
      {"... also scaled", 2, 3, 3, 0.5, 1, 720, 576, 5, true, 360, 360},
      {"no output size maps onto 0", 2, 0, 1, 0, 1, 0, 0, 0.5, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamMapping mapping;
    mapping.Set(c.type, c.inMin, c.inMax, c.outMin, c.outMax);
    // The root area is passed in already computed, as the square root of width times height.
    mapping.Prepare(c.width, c.height, std::sqrt(double(c.width) * c.height));
    EXPECT_EQ(mapping.IsIntegral(), c.integral);
    EXPECT_DOUBLE_EQ(mapping.Apply(c.value), c.want);
    if (c.integral) {
      EXPECT_EQ(TruncateToLong(mapping.Apply(c.value)), c.written);
    }
  }
}

// Type 3 scales by the height of 100: outputs 3 and 4 become 300 and 400, while the inputs stay 1
// and 2.
TEST(ParamMapping, PreparingScalesTheOutputBoundsOnly) {
  ParamMapping mapping;
  mapping.Set(3, 1, 2, 3, 4);
  ParamMapping prepared = mapping;
  prepared.Prepare(10, 100, 1000);
  EXPECT_EQ(prepared.inputMinimum, 1);
  EXPECT_EQ(prepared.inputMaximum, 2);
  EXPECT_EQ(prepared.outputMinimum, 300);
  EXPECT_EQ(prepared.outputMaximum, 400);
  EXPECT_EQ(mapping.outputMinimum, 3) << "the original is left alone";
}

TEST(TruncateToLong, TruncatesTowardZeroAndGivesTheIndefiniteValueOutOfRange) {
  constexpr LONG kIndefinite = std::numeric_limits<LONG>::min();
  struct Case {
    double value;
    LONG want;
  };
  // The boundary cases: 2147483647.9 and -2147483648.9 still fit after truncation, while
  // 2147483648.0 and -2147483649.0 fall just outside.
  for (const Case& c :
       {Case{55.4, 55}, Case{-55.9, -55}, Case{2147483647.9, 2147483647}, Case{-2147483648.9, -2147483647 - 1},
        Case{2147483648.0, kIndefinite}, Case{-2147483649.0, kIndefinite}, Case{1e300, kIndefinite},
        Case{std::numeric_limits<double>::infinity(), kIndefinite},
        Case{std::numeric_limits<double>::quiet_NaN(), kIndefinite}}) {
    EXPECT_EQ(TruncateToLong(c.value), c.want) << c.value;
  }
}

}  // namespace
