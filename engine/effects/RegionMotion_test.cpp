// The geometry of the picture compositor, with rectangles computed by hand.
#include "engine/effects/RegionMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

namespace effects {

std::ostream& operator<<(std::ostream& out, const PictureRect& r) {
  return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

constexpr float kTolerance = 1e-5f;

void ExpectRect(const PictureRect& actual, const PictureRect& want, const char* what) {
  EXPECT_NEAR(actual.left, want.left, kTolerance) << what << ": " << actual;
  EXPECT_NEAR(actual.top, want.top, kTolerance) << what << ": " << actual;
  EXPECT_NEAR(actual.right, want.right, kTolerance) << what << ": " << actual;
  EXPECT_NEAR(actual.bottom, want.bottom, kTolerance) << what << ": " << actual;
}

const PixelSize kLandscape{640, 480};
const PixelSize kPortrait{480, 640};
const PixelSize kWide{1600, 900};
constexpr PictureRect kWhole{0, 0, 1, 1};

TEST(ClampToPicture, KeepsTheRectangleInsideWithItsOwnRatio) {
  struct Case {
    const char* name;
    PictureRect given, want;
  };
  const Case cases[] = {
      {"inside", {0.1f, 0.2f, 0.5f, 0.6f}, {0.1f, 0.2f, 0.5f, 0.6f}},
      {"out on the right", {0.8f, 0.1f, 1.2f, 0.4f}, {0.6f, 0.1f, 1.0f, 0.4f}},
      {"out at the top", {0.1f, -0.1f, 0.5f, 0.2f}, {0.1f, 0.0f, 0.5f, 0.3f}},
      // Ratio 5: cut to the whole width, the height follows from the top.
      {"too wide, nearer the top", {-0.2f, 0.2f, 1.3f, 0.5f}, {0.0f, 0.2f, 1.0f, 0.4f}},
      {"too wide, nearer the bottom", {-0.2f, 0.6f, 1.3f, 0.9f}, {0.0f, 0.7f, 1.0f, 0.9f}},
      // Ratio 0.3 and 0.2: cut to the whole height, the width follows.
      {"too tall, nearer the left", {0.1f, -0.5f, 0.7f, 1.5f}, {0.1f, 0.0f, 0.4f, 1.0f}},
      {"too tall, nearer the right", {0.5f, -0.5f, 0.9f, 1.5f}, {0.7f, 0.0f, 0.9f, 1.0f}},
  };
  for (const Case& c : cases) ExpectRect(ClampToPicture(c.given), c.want, c.name);
}

TEST(FitRegion, RaisesGrowsWidensAndTrimsToTheFrameThenTruncates) {
  struct Case {
    const char* name;
    PixelSize picture;
    PictureRect region, want;
  };
  const Case cases[] = {
      // Top raised to 0.36; grown by (213 - 128) / 2 px and (160 - 115.2) / 2 px;
      // widened by (213.33 - 213) / 2 px.
      {"a small region grows to a third", kLandscape, {0.4f, 0.4f, 0.6f, 0.6f}, {0.333f, 0.313f, 0.666f, 0.646f}},
      // Grown to (233 x 166 px) and moved back inside from the corner,
      // heightened at the top only, trimmed to 4:3 at the sides.
      {"a small region in the corner", {700, 500}, {0.93f, 0.91f, 0.96f, 0.97f}, {0.671f, 0.659f, 0.995f, 1.0f}},
      // Heightened by 0.2549 on each side; the top stops at 0 and the bottom
      // takes twice as much (1.0557), the overshoot trimmed to 0.804136.
      {"a wide region at the top", {703, 497}, {0.113f, 0.051f, 0.871f, 0.247f}, {0.113f, 0.0f, 0.871f, 0.804f}},
      // Widened on each side; the left stops at 0 and the right takes twice
      // as much, then both trimmed by half the left: 0.0155 and 0.853684.
      {"a tall region at the left", {703, 497}, {0.031f, 0.171f, 0.147f, 0.912f}, {0.015f, 0.022f, 0.853f, 0.912f}},
      {"on a portrait picture", {500, 700}, {0.332f, 0.239f, 0.648f, 0.512f}, {0.179f, 0.181f, 0.8f, 0.514f}},
  };
  for (const Case& c : cases) {
    const PictureRect fitted = FitRegion(c.region, c.picture);
    ExpectRect(fitted, c.want, c.name);
    const float pixelRatio = fitted.Width() * c.picture.width / (fitted.Height() * c.picture.height);
    EXPECT_NEAR(pixelRatio, 4.0f / 3.0f, 0.02f) << c.name << ": shows undistorted in the frame";
  }
}

TEST(PlanMotion, LandscapeBranches) {
  const PictureRect centred{0.2f, 0.25f, 0.8f, 0.75f};  // fits 3.33 times; margins 0.2 and 0.25
  struct Case {
    const char* name;
    PixelSize picture;
    PictureRect region;
    float length;
    int draw;
    PictureRect start, end;
  };
  const Case cases[] = {
      // Fits fewer than 2 times: a full-height 4:3 band around its centre.
      {"big, band first", kWide, {0.05f, 0.1f, 0.85f, 0.8f}, 3, 1, {0.075f, 0, 0.825f, 1}, {0.05f, 0.1f, 0.85f, 0.8f}},
      {"big, band clamped", kWide, {0.0f, 0.1f, 0.6f, 0.95f}, 3, 0, {0.0f, 0.1f, 0.6f, 0.95f}, {0, 0, 0.75f, 1}},
      // 2 to 4 times near the centre: shifted by 2 x margin / 3.33.
      {"centred, draw 1", kLandscape, centred, 3, 1, {0.32f, 0.25f, 0.92f, 0.75f}, {0.08f, 0.25f, 0.68f, 0.75f}},
      {"centred, draw 2", kLandscape, centred, 3, 2, {0.2f, 0.1f, 0.8f, 0.6f}, {0.2f, 0.4f, 0.8f, 0.9f}},
      {"centred, draw 3", kLandscape, centred, 3, 3, {0.2f, 0.4f, 0.8f, 0.9f}, {0.2f, 0.1f, 0.8f, 0.6f}},
      {"centred, draw 4", kLandscape, centred, 3, 4, {0.08f, 0.25f, 0.68f, 0.75f}, {0.32f, 0.25f, 0.92f, 0.75f}},
      // 2 to 4 times away from the centre: the centre crop.
      {"off centre, crop first", kLandscape, {0.35f, 0.5f, 0.95f, 1.0f}, 3, 1, {0.2f, 0.2f, 0.8f, 0.8f},
       {0.35f, 0.5f, 0.95f, 1.0f}},
      {"off centre, region first", kLandscape, {0.35f, 0.5f, 0.95f, 1.0f}, 3, 0, {0.35f, 0.5f, 0.95f, 1.0f},
       {0.2f, 0.2f, 0.8f, 0.8f}},
      // More than 4 times: part of the way from the whole picture. Growth 16
      // gives 0.6 of a reach of 0.4 (3 s); at the top edge the growth is 1,
      // giving 0.85 of 0.2 (1 s).
      {"small, approach first", kLandscape, {0.4f, 0.3f, 0.6f, 0.5f}, 3, 1, {0.096f, 0.072f, 0.904f, 0.88f}, kWhole},
      {"small at the top edge", kLandscape, {0.4f, 0.0f, 0.6f, 0.2f}, 1, 0, kWhole, {0.068f, 0.0f, 0.932f, 0.864f}},
  };
  for (const Case& c : cases) {
    const RectPair motion = PlanMotion(c.region, c.picture, false, c.length, c.draw);
    ExpectRect(motion.first, c.start, c.name);
    ExpectRect(motion.second, c.end, c.name);
  }
}

TEST(PlanMotion, PortraitBranches) {
  struct Case {
    const char* name;
    PictureRect region;
    float length;
    int draw;
    PictureRect start, end;
  };
  const Case cases[] = {
      // Spanning the height: a band of height 0.5625 near the top or the
      // bottom, and the band inset by 0.2 of a reach of 1/3 (2 s).
      {"tall, lower half, inset first", {0.2f, 0.15f, 0.8f, 0.9f}, 2, 1, {0.066667f, 0.445f, 0.933333f, 0.9325f},
       {0.0f, 0.4075f, 1.0f, 0.97f}},
      {"tall, upper half, band first", {0.2f, 0.05f, 0.8f, 0.85f}, 2, 0, {0.0f, 0.03f, 1.0f, 0.5925f},
       {0.066667f, 0.0675f, 0.933333f, 0.555f}},
      // Otherwise widened by its margin 0.3 and panned by twice 0.13125, all
      // of it over 4 s, half of it over 1 s.
      {"inner, 4 s, down first", {0.3f, 0.3f, 0.7f, 0.6f}, 4, 1, {0.0f, 0.3f, 1.0f, 0.8625f},
       {0.0f, 0.0375f, 1.0f, 0.6f}},
      {"inner, 1 s, up first", {0.3f, 0.3f, 0.7f, 0.6f}, 1, 0, {0.15f, 0.16875f, 0.85f, 0.6f},
       {0.15f, 0.3f, 0.85f, 0.73125f}},
  };
  for (const Case& c : cases) {
    const RectPair motion = PlanMotion(c.region, kPortrait, true, c.length, c.draw);
    ExpectRect(motion.first, c.start, c.name);
    ExpectRect(motion.second, c.end, c.name);
  }
}

TEST(PlanMotion, AStartThatCoincidesWithTheEndIsInsetBy15Percent) {
  // The region is exactly the band of its own centre.
  for (int draw : {0, 1}) {
    const RectPair motion = PlanMotion({0.125f, 0.0f, 0.875f, 1.0f}, kWide, false, 3, draw);
    ExpectRect(motion.first, {0.2375f, 0.15f, 0.779375f, 0.8725f}, "start");
    ExpectRect(motion.second, {0.125f, 0.0f, 0.875f, 1.0f}, "end");
  }
}

TEST(AdjustForTransitions, PassesThroughTheEndsInTheMiddleOfTheTransitions) {
  const float third = 1.0f / 3.0f;
  struct Case {
    const char* name;
    RectPair given;
    float in, out;
    RectPair want;
  };
  const Case cases[] = {
      // A third at each end: the motion runs from a quarter before to a
      // quarter after.
      {"unbounded", {{0.1f, 0.1f, 0.5f, 0.5f}, {0.3f, 0.2f, 0.85f, 0.8f}}, third, third,
       {{0.05f, 0.075f, 0.4125f, 0.425f}, {0.35f, 0.225f, 0.9375f, 0.875f}}},
      // The left would pass 0, so the start stops where it reaches 0, and
      // the other three coordinates follow that bound.
      {"bounded at 0, carried on", {{0.02f, 0.1f, 0.45f, 0.4f}, {0.25f, 0.3f, 0.85f, 0.8f}}, third, third,
       {{0.0f, 0.082609f, 0.415217f, 0.365217f}, {0.3075f, 0.35f, 0.95f, 0.9f}}},
      // The right would pass 1: the end stops there.
      {"bounded at 1", {{0.1f, 0.1f, 0.5f, 0.5f}, {0.5f, 0.2f, 0.95f, 0.6f}}, third, third,
       {{0.0f, 0.075f, 0.3875f, 0.475f}, {0.544444f, 0.211111f, 1.0f, 0.611111f}}},
      // A start already outside the picture is not held inside.
      {"outside already", {{-0.05f, 0.1f, 0.5f, 0.5f}, {0.2f, 0.2f, 0.8f, 0.6f}}, third, third,
       {{-0.1125f, 0.075f, 0.425f, 0.475f}, {0.2625f, 0.225f, 0.875f, 0.625f}}},
      {"no transition out", {{0.1f, 0.1f, 0.5f, 0.5f}, {0.3f, 0.2f, 0.85f, 0.8f}}, 0.5f, 0.0f,
       {{0.033333f, 0.066667f, 0.383333f, 0.4f}, {0.3f, 0.2f, 0.85f, 0.8f}}},
      // Transitions over the whole segment: nothing to move along.
      {"shares cover the segment", {{0.1f, 0.1f, 0.5f, 0.5f}, {0.3f, 0.2f, 0.85f, 0.8f}}, 1.0f, 1.0f,
       {{0.1f, 0.1f, 0.5f, 0.5f}, {0.3f, 0.2f, 0.85f, 0.8f}}},
  };
  for (const Case& c : cases) {
    RectPair motion = c.given;
    AdjustForTransitions(motion, c.in, c.out);
    ExpectRect(motion.first, c.want.first, c.name);
    ExpectRect(motion.second, c.want.second, c.name);
    for (float v : {motion.first.left, motion.first.top, motion.second.right, motion.second.bottom})
      EXPECT_TRUE(std::isfinite(v)) << c.name;
  }
}

// Anchor and scale of each keyframe, and its time.
struct Frame {
  float time;
  LONG interpolate;
  float anchorX, anchorY, scaleX, scaleY;
};

std::vector<Frame> FramesOf(const ParamKeyframes& block) {
  EXPECT_EQ(block.Names(), (std::vector<std::string>{"AnchorX", "AnchorY", "ScaleX", "ScaleY"}));
  std::vector<Frame> frames;
  for (const auto& k : block.Keyframes())
    frames.push_back({k.time, k.interpolate, k.floats.at(0), k.floats.at(1), k.floats.at(2), k.floats.at(3)});
  return frames;
}

TEST(MotionKeyframes, AJumpThenTwentyStepsAlongTheLine) {
  const PictureRect path[] = {{0.1f, 0.2f, 0.5f, 0.6f}, {0.3f, 0.2f, 0.9f, 0.8f}};
  const std::vector<Frame> frames = FramesOf(MotionKeyframes(path));
  ASSERT_EQ(frames.size(), 21u);
  EXPECT_EQ(frames[0].time, 0.0f);
  EXPECT_EQ(frames[0].interpolate, 0) << "a jump to the start";
  for (std::size_t k = 1; k < frames.size(); ++k) {
    EXPECT_NEAR(frames[k].time, 0.05f * k, 1e-6f);
    EXPECT_EQ(frames[k].interpolate, 1);
  }
  struct Want {
    std::size_t k;
    float anchorX, anchorY, scale;
  };
  // Halfway the rectangle is (0.2, 0.2, 0.7, 0.7).
  for (const Want w : {Want{0, 0.3f, 0.4f, 2.5f}, Want{10, 0.45f, 0.45f, 2.0f}, Want{20, 0.6f, 0.5f, 1 / 0.6f}}) {
    EXPECT_NEAR(frames[w.k].anchorX, w.anchorX, 1e-6f) << w.k;
    EXPECT_NEAR(frames[w.k].anchorY, w.anchorY, 1e-6f) << w.k;
    EXPECT_NEAR(frames[w.k].scaleX, w.scale, 1e-5f) << w.k;
    EXPECT_NEAR(frames[w.k].scaleY, w.scale, 1e-5f) << w.k;
  }
}

TEST(MotionKeyframes, ShortAndLongPaths) {
  EXPECT_TRUE(MotionKeyframes({}).Keyframes().empty());

  const PictureRect one[] = {{0.25f, 0.25f, 0.75f, 0.75f}};
  const std::vector<Frame> single = FramesOf(MotionKeyframes(one));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].time, 0.0f);
  EXPECT_EQ(single[0].scaleX, 2.0f);

  // Three rectangles: each pair restarts its steps near time 0, the second
  // pair's at twice the first's.
  const PictureRect three[] = {{0, 0, 1, 1}, {0.25f, 0.25f, 0.75f, 0.75f}, {0.5f, 0.5f, 1.0f, 1.0f}};
  const std::vector<Frame> frames = FramesOf(MotionKeyframes(three));
  ASSERT_EQ(frames.size(), 41u);
  EXPECT_NEAR(frames[1].time, 0.025f, 1e-6f);
  EXPECT_NEAR(frames[20].time, 0.5f, 1e-6f);
  EXPECT_NEAR(frames[20].scaleX, 2.0f, 1e-5f) << "the second rectangle";
  EXPECT_NEAR(frames[21].time, 0.05f, 1e-6f);
  EXPECT_NEAR(frames[40].time, 1.0f, 1e-6f);
  EXPECT_NEAR(frames[40].anchorX, 0.75f, 1e-6f) << "the third rectangle";
}

}  // namespace
}  // namespace effects
