/*
 * Checks both kinds of TransferCurve against hand-worked points: the float curve's interpolation
 * and its end values outside its keys, the string curve's step from each key, and how AddPoint and
 * Evaluate answer a duplicate or NaN key and an empty curve.
 */
#include "engine/construct/TransferCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TransferCurve, FloatCurveInterpolatesAndHoldsItsEndsOutside) {
  constr::FloatCurve curve(true);
  curve.AddPoint(1.0f, 3.0f);  // out of order: kept sorted
  curve.AddPoint(0.0f, 1.0f);
  struct Case {
    float at, want;
  };
  // At 0.25 between (0, 1) and (1, 3): (2 × 0.25 + 1 × 1 − 3 × 0) / 1 = 1.5; −2 and 7 take the end
  // values 1 and 3, and NaN takes the first point's 1.
  for (auto c : {Case{0.5f, 2.0f}, Case{0.0f, 1.0f}, Case{1.0f, 3.0f}, Case{0.25f, 1.5f}, Case{-2.0f, 1.0f},
                 Case{7.0f, 3.0f}, Case{kNaN, 1.0f}}) {
    float value = -99.0f;
    ASSERT_TRUE(curve.Evaluate(c.at, value));
    EXPECT_EQ(value, c.want) << c.at;
  }
}

TEST(TransferCurve, StringCurveIsAStepFromEachKey) {
  constr::StringCurve curve(false);
  curve.AddPoint(0.65f, "CUT");
  curve.AddPoint(0.0f, "TRANSITION");
  struct Case {
    float at;
    std::string want;
  };
  // 0.6 lies before the key 0.65, so the step still holds TRANSITION; only from 0.65 on is it CUT.
  for (const auto& c : {Case{0.6f, "TRANSITION"}, Case{0.65f, "CUT"}, Case{0.0f, "TRANSITION"}, Case{0.9f, "CUT"},
                        Case{-1.0f, "TRANSITION"}, Case{2.0f, "CUT"}, Case{kNaN, "TRANSITION"}}) {
    std::string value;
    ASSERT_TRUE(curve.Evaluate(c.at, value));
    EXPECT_EQ(value, c.want) << c.at;
  }
}

TEST(TransferCurve, ADuplicateKeyIsRefusedAndAnEmptyCurveAnswersNothing) {
  constr::FloatCurve curve(true);
  float value = 42.0f;
  EXPECT_FALSE(curve.Evaluate(0.5f, value));
  EXPECT_EQ(value, 42.0f);
  EXPECT_FALSE(curve.HasPoints());

  EXPECT_TRUE(curve.AddPoint(0.5f, 2.0f));
  EXPECT_FALSE(curve.AddPoint(0.5f, 7.0f));
  EXPECT_FALSE(curve.AddPoint(kNaN, 7.0f));
  EXPECT_EQ(curve.Count(), 1);
  // 0.9 is past the only point, so its value 2 holds.
  ASSERT_TRUE(curve.Evaluate(0.9f, value));
  EXPECT_EQ(value, 2.0f);

  const constr::CurvePoint table[] = {{0.0f, 1.0f}, {0.5f, 9.0f}, {1.0f, 3.0f}};
  // AddPoints drops the table's 0.5 as a duplicate, so the curve gains only the keys 0 and 1.
  AddPoints(curve, table);
  EXPECT_EQ(curve.Count(), 3);
  ASSERT_TRUE(curve.Evaluate(0.5f, value));
  EXPECT_EQ(value, 2.0f) << "the first point of a key stays";
}

}  // namespace
