/*
 * Checks EditCandidates on small hand-built inputs: which points are kept, how each query answers
 * on and beside a point, how ExtendSourceShot clamps a widened piece, and when there are too many
 * points. Each case table puts a name or the queried time into its failure message.
 */
#include "engine/construct/EditCandidates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Exceptions.h"

namespace {

using constr::EditCandidates;
using Towards = EditCandidates::Towards;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// Takes the vectors by value so callers can pass braced lists; the constructor copies the values
// into its own points, so the temporaries may go once it returns.
EditCandidates Candidates(std::vector<FloatPair> ranges, std::vector<float> boundaries) {
  return EditCandidates(ranges, boundaries);
}

TEST(EditCandidates, RangeEndsAndTheBoundariesStrictlyInsideThem) {
  // 11 lies between the ranges, 12 and 20 on their ends.
  EXPECT_EQ(Candidates({{0, 10}, {12, 20}}, {3, 7, 11, 12, 15, 20}).Points(),
            (std::vector<float>{0, 3, 7, 10, 12, 15, 20}));
  // Points that cannot be placed are left out, with the range they belong to.
  EXPECT_EQ(Candidates({{0, 10}, {kNaN, 20}, {21, kInfinity}}, {kNaN, 5, 15, -kInfinity}).Points(),
            (std::vector<float>{0, 5, 10}));
  // An inside-out range keeps its ends and has nothing inside.
  EXPECT_EQ(Candidates({{10, 0}}, {5}).Points(), (std::vector<float>{0, 10}));
}

TEST(EditCandidates, QueriesWithoutAPointOnTheirSideTakeTheNearestOnTheOther) {
  const EditCandidates c = Candidates({{1, 10}}, {3, 7});
  struct Case {
    float t, prev, next, firstAfter;
  };
  // The points are 1, 3, 7, 10. 7.0005 lies within kNextSlack past 7, so NextCandidate still
  // answers 7, but 7.002 does not and gets 10. Times outside all the points take the nearest end
  // point.
  for (auto x : {Case{5, 3, 7, 7}, Case{3, 3, 3, 7}, Case{7.0005f, 7, 7, 10}, Case{7.002f, 7, 10, 10},
                 Case{0.5f, 1, 1, 1}, Case{12, 10, 10, kInfinity}, Case{10, 10, 10, kInfinity}}) {
    EXPECT_EQ(c.PrevCandidate(x.t), x.prev) << x.t;
    EXPECT_EQ(c.NextCandidate(x.t), x.next) << x.t;
    EXPECT_EQ(c.FirstAfter(x.t), x.firstAfter) << x.t;
  }
  // Without points each query answers its own time.
  const EditCandidates none;
  EXPECT_EQ(none.PrevCandidate(4), 4);
  EXPECT_EQ(none.NextCandidate(4), 4);
  EXPECT_EQ(none.FirstAfter(4), kInfinity);
  // With no points, SourceRoom falls back to the piece's own start and end.
  ShotRecord piece(4, 2, 0);
  EXPECT_EQ(none.SourceRoom(piece), 2);
}

TEST(EditCandidates, SourceRoomRunsBetweenThePointsAroundThePiece) {
  const EditCandidates c = Candidates({{0, 10}}, {3, 7});
  EXPECT_FLOAT_EQ(c.SourceRoom(ShotRecord(4, 2, 0)), 4);   // 3 .. 7
  EXPECT_FLOAT_EQ(c.SourceRoom(ShotRecord(3, 4, 0)), 4);   // on both points
  // The third piece reaches past both inside points, so its room runs to the range ends 0 and 10.
  EXPECT_FLOAT_EQ(c.SourceRoom(ShotRecord(2, 6, 0)), 10);  // over them
}

TEST(EditCandidates, ExtendSourceShotStaysAMarginInsideItsPoints) {
  struct Case {
    const char* name;
    std::vector<float> boundaries;
    float start, end, ratio, extra;
    Towards towards;
    float wantStart, wantEnd;
  };
  // In every case the points are 0, the two boundaries and 10. In the no-room case lo is 3 + 0.1 =
  // 3.1 and hi is 3.15 - 0.1 = 3.05, so start would pass end and the piece stays as it is.
  const Case cases[] = {
      {"the end moves out", {3, 7}, 4, 6, 1, 0.5f, Towards::kEnd, 4, 6.5f},
      {"the start gives way at the end's bound", {3, 7}, 4, 6, 1, 1.5f, Towards::kEnd, 3.4f, 6.9f},
      {"both ends at their bounds", {3, 7}, 4, 6, 1, 3, Towards::kEnd, 3.1f, 6.9f},
      {"the start moves out by ratio x extra", {3, 7}, 4, 6, 2, 0.5f, Towards::kStart, 3.1f, 6.1f},
      {"the start moves out", {3, 7}, 4, 6, 1, 0.5f, Towards::kStart, 3.5f, 6},
      {"a piece starting on a point moves inwards", {3, 7}, 3, 5, 1, 0.5f, Towards::kEnd, 3.1f, 5.5f},
      {"a piece ending on a point moves inwards", {3, 7}, 5, 7, 1, 0.5f, Towards::kStart, 4.5f, 6.9f},
      {"no room for the margins leaves the piece", {3, 3.15f}, 3, 3.1f, 1, 0.05f, Towards::kEnd, 3, 3.1f},
      {"a piece that is not a number stays", {3, 7}, kNaN, 6, 1, 0.5f, Towards::kEnd, kNaN, 6},
  };
  for (const Case& c : cases) {
    const EditCandidates candidates = Candidates({{0, 10}}, c.boundaries);
    ShotRecord piece(c.start, c.end - c.start, 0);
    // Assigned after construction so the end is exactly the case's end, even when the start is not
    // a number.
    piece.end = c.end;
    candidates.ExtendSourceShot(piece, c.ratio, c.extra, c.towards);
    // NaN never compares equal, so this case is checked with isnan and not with EXPECT_NEAR.
    if (std::isnan(c.wantStart)) {
      EXPECT_TRUE(std::isnan(piece.start)) << c.name;
    } else {
      EXPECT_NEAR(piece.start, c.wantStart, 1e-5f) << c.name;
    }
    EXPECT_NEAR(piece.end, c.wantEnd, 1e-5f) << c.name;
  }
}

TEST(EditCandidates, TooManyPointsAreInvalidHostData) {
  // Overlapping ranges repeat every boundary inside them.
  std::vector<float> boundaries;
  for (int i = 1; i <= 1000; ++i) boundaries.push_back(static_cast<float>(i));
  const std::vector<FloatPair> ranges(1100, FloatPair{0.0f, 2000.0f});
  // 1100 ranges, each with 1000 inside boundaries and two ends, make 1,102,200 points, above the
  // limit of 1,048,576; the first ten ranges alone make 10,020 and pass.
  EXPECT_THROW(EditCandidates(ranges, boundaries), InvalidHostDataError);
  EXPECT_EQ(EditCandidates(std::span(ranges).first(10), boundaries).Points().size(), 10u * 1002u);
}

}  // namespace
