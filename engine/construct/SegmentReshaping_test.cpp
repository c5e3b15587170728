/*
 * Exercises the four reshaping steps on small hand-built lists. Records gives contiguous positions
 * and exact end times, and Lay, or the split test's own loop, builds a virtual axis in source_.
 * Each test then compares times exactly, or nearly where float sums are involved, and checks how
 * positions are copied or renumbered. The split test runs a table of cases through one fixture and
 * clears the axis before each case.
 */
#include "engine/construct/SegmentReshaping.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace {

using constr::VideoShots;
using constr::VideoVirtualSrc;

// (start, end) of a record.
struct Span {
  float start, end;
  bool operator==(const Span&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Span& s) { return out << "[" << s.start << ", " << s.end << "]"; }

std::vector<Span> Spans(const ShotList& list) {
  std::vector<Span> spans;
  for (const ShotRecord& record : list) spans.push_back({record.start, record.end});
  return spans;
}

std::vector<std::int32_t> Positions(const ShotList& list) {
  std::vector<std::int32_t> positions;
  for (const ShotRecord& record : list) positions.push_back(record.position);
  return positions;
}

// Each end is set to the given value rather than left at start plus length, so the exact float
// comparisons see exactly the times written. Positions run 0, 1, 2 in list order.
ShotList Records(std::initializer_list<Span> spans) {
  ShotList list;
  for (const Span& s : spans) {
    ShotRecord& record = list.emplace_back(s.start, s.end - s.start, -1);
    record.end = s.end;
    record.position = static_cast<std::int32_t>(list.size() - 1);
  }
  return list;
}

// One shot of an axis laid by hand: its item and length; a negative item is a
// picture of item -item.
struct Laid {
  std::int32_t item;
  float length;
};

class Reshaping : public ::testing::Test {
 protected:
  // Lays the shots back to back from 0; each video shot's source starts at
  // 100 x its item.
  void Lay(std::initializer_list<Laid> shots) {
    // Clears the axis first, so each call describes the whole axis.
    std::vector<VideoShots>& laid = source_.Shots();
    laid.clear();
    float at = 0.0f;
    for (const Laid& l : shots) {
      VideoShots& shot = laid.emplace_back();
      shot.picture = l.item < 0;
      shot.itemIndex = shot.picture ? -l.item : l.item;
      shot.itemId = 1000 + shot.itemIndex;
      shot.sourceStart = shot.picture ? 0.0f : 100.0f * static_cast<float>(l.item);
      shot.length = l.length;
      shot.sourceEnd = shot.sourceStart + l.length;
      shot.virtualStart = at;
      shot.virtualEnd = at + l.length;
      at = shot.virtualEnd;
    }
  }

  VideoVirtualSrc source_;
};

TEST_F(Reshaping, APieceIsCutAtEveryShotEndItSpansUntilAFifthOrLessIsLeft) {
  struct Case {
    std::string name;
    std::vector<float> shots;  // lengths
    Span media;
    std::vector<Span> want;
  };
  // Worked case: shots 4, 5 and 3 end at 4, 9 and 12. Media [1, 11] has length 10, whose fifth is
  // 2; after cuts at 4 and 9 the rest [9, 11] is exactly 2 and is dropped. Past the axis, [6, 20]
  // counts only up to 12, so its fifth is 1.2 and the rest [8, 12] is kept.
  const Case cases[] = {
      {"inside one shot", {4, 4, 4}, {1, 3}, {{1, 3}}},
      {"three shots", {4, 4, 4}, {1, 11}, {{1, 4}, {4, 8}, {8, 11}}},
      {"a rest of exactly a fifth is dropped", {4, 5, 3}, {1, 11}, {{1, 4}, {4, 9}}},
      {"a rest above a fifth is kept", {4, 4.5f, 3.5f}, {1, 11}, {{1, 4}, {4, 8.5f}, {8.5f, 11}}},
      {"ending on a shot end", {4, 4, 4}, {2, 8}, {{2, 4}, {4, 8}}},
      {"starting on a shot end", {4, 4, 4}, {4, 6}, {{4, 6}}},
      {"past the axis: only up to its end", {4, 4, 4}, {6, 20}, {{6, 8}, {8, 12}}},
      {"past the axis from the last shot", {4, 4, 4}, {10, 20}, {{10, 12}}},
      {"no length", {4, 4, 4}, {5, 5}, {{5, 5}}},
  };
  for (const Case& c : cases) {
    source_.Shots().clear();
    for (float length : c.shots) {
      const float at = source_.TotalLength();
      VideoShots& shot = source_.Shots().emplace_back();
      shot.length = length;
      shot.virtualStart = at;
      shot.virtualEnd = at + length;
    }
    ShotList media = Records({c.media});
    // A position other than 0 shows that every piece copies its record's position instead of being
    // renumbered.
    media[0].position = 7;
    const ShotList pieces = constr::SplitAtShotEnds(media, source_);
    EXPECT_EQ(Spans(pieces), c.want) << c.name;
    for (const ShotRecord& piece : pieces) EXPECT_EQ(piece.position, 7) << c.name;
  }
}

TEST_F(Reshaping, EachSegmentIsSharedOutInProportionToItsPieces) {
  ShotList segments = Records({{10, 14}, {14, 20}, {20, 23}});
  // Pieces of 2, 4 and 2 s for the first segment, one for the second, two
  // without length for the third.
  ShotList pieces = Records({{0, 2}, {2, 6}, {6, 8}, {30, 31}, {40, 40}, {41, 41}});
  for (std::int32_t p : {0, 1, 2}) pieces[static_cast<std::size_t>(p)].position = 0;
  pieces[3].position = 1;
  pieces[4].position = pieces[5].position = 2;
  // After the first segment splits into three, segment 1 becomes the fourth, hence the check on
  // segments[3].
  segments[1].picture = 1;

  // The first segment's 4 s is shared 2 : 4 : 2 out of 8, giving 1, 2 and 1 s from 10. The third
  // segment's 3 s, over two pieces without length, comes out as two halves of 1.5 s.
  constr::DistributeSegments(segments, pieces);
  EXPECT_EQ(Spans(segments),
            (std::vector<Span>{{10, 11}, {11, 13}, {13, 14}, {14, 20}, {20, 21.5f}, {21.5f, 23}}));
  EXPECT_EQ(segments[3].picture, 1) << "a share keeps what its segment carried";
  EXPECT_EQ(Positions(pieces), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(Spans(pieces)[3], (Span{30, 31})) << "the pieces keep their times";

  // The shares of an awkward segment end exactly where it ended.
  ShotList awkward = Records({{0.1f, 0.7f}});
  ShotList thirds = Records({{0, 1}, {1, 2}, {2, 3}});
  for (ShotRecord& piece : thirds) piece.position = 0;
  constr::DistributeSegments(awkward, thirds);
  ASSERT_EQ(awkward.size(), 3u);
  EXPECT_EQ(awkward[2].end, 0.7f);
  EXPECT_EQ(awkward[1].end, awkward[2].start);
}

TEST_F(Reshaping, MediaOutOfStepWithTheSegmentsIsRefused) {
  // Three ways the lists can fall out of step: a piece for a position with no segment, no piece
  // for position 0, and lists of different lengths passed to MergeJoined.
  ShotList segments = Records({{0, 1}, {1, 2}});
  ShotList orphaned = Records({{0, 1}, {1, 2}, {2, 3}});
  orphaned[2].position = 5;
  EXPECT_THROW(constr::DistributeSegments(segments, orphaned), std::logic_error);
  ShotList skipping = Records({{0, 1}});
  skipping[0].position = 1;
  EXPECT_THROW(constr::DistributeSegments(segments, skipping), std::logic_error);
  ShotList shorter = Records({{0, 1}});
  EXPECT_THROW(constr::MergeJoined(segments, shorter, {}), std::logic_error);
}

TEST_F(Reshaping, FlaggedSegmentsAbsorbTheirRunAndBothListsAreRenumbered) {
  // Music segments back to back; media continuing with gaps of a rounding.
  ShotList segments = Records({{0, 1}, {1, 2.5f}, {2.5f, 3}, {3, 4}, {4, 6}});
  ShotList media = Records({{0, 0.9f}, {1, 2.4f}, {8, 8.5f}, {8.5f, 9.5f}, {9.75f, 11.75f}});
  // Four flags for five segments: 0 absorbs 1, and 2 absorbs 3 and 4 along the run. Media 0 and 1
  // do not touch, so 0.9 grows by 1.4. Media 3 touches 2, so 2 reaches 9.5, then grows by 2 for
  // the non-touching media 4.
  constr::MergeJoined(segments, media, {true, false, true, true});
  EXPECT_EQ(Spans(segments), (std::vector<Span>{{0, 2.5f}, {2.5f, 6}}));
  EXPECT_EQ(media.size(), 2u);
  EXPECT_FLOAT_EQ(media[0].end, 0.9f + 1.4f) << "grows by the next one's length";
  EXPECT_EQ(media[0].start, 0.0f);
  EXPECT_FLOAT_EQ(media[1].end, 9.5f + 2.0f);
  EXPECT_EQ(Positions(segments), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(Positions(media), (std::vector<std::int32_t>{0, 1}));

  // No flags: nothing merges, the positions are numbered all the same.
  ShotList a = Records({{0, 1}, {1, 2}}), b = Records({{5, 6}, {6, 7}});
  // Positions set out of order are overwritten by the renumbering even though nothing merges.
  a[0].position = b[1].position = 9;
  constr::MergeJoined(a, b, {});
  EXPECT_EQ(Spans(b), (std::vector<Span>{{5, 6}, {6, 7}}));
  EXPECT_EQ(Positions(a), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(Positions(b), (std::vector<std::int32_t>{0, 1}));
}

TEST_F(Reshaping, NeighboursInOnePictureShotMergeAndCarryThePictureFlag) {
  // video 1 [0, 4], picture 5 [4, 8], picture 6 [8, 10], video 2 [10, 14]
  Lay({{1, 4}, {-5, 4}, {-6, 2}, {2, 4}});
  ShotList segments = Records({{0, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}});
  ShotList media = Records({{1, 3}, {4, 5.5f}, {5.5f, 7}, {8, 9}, {9, 10}, {10, 11}});
  segments[2].picture = 1;  // a stale flag is replaced
  // Media middles: 2 lies in video 1, 4.75 and 6.25 in picture 5, 8.5 and 9.5 in picture 6, and
  // 10.5 in video 2. So pairs 1-2 and 3-4 merge in both lists.
  constr::MergePictureRuns(segments, media, source_);
  EXPECT_EQ(Spans(media), (std::vector<Span>{{1, 3}, {4, 7}, {8, 10}, {10, 11}}));
  EXPECT_EQ(Spans(segments), (std::vector<Span>{{0, 2}, {2, 4}, {4, 6}, {6, 7}}));
  const std::vector<int> want = {0, 1, 1, 0};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(segments[i].picture, want[i]) << i;
    EXPECT_EQ(media[i].picture, want[i]) << i;
  }

  // Two pictures side by side stay two segments.
  segments = Records({{0, 1}, {1, 2}});
  // Middles 7 and 9 lie in pictures 5 and 6, different picture shots, so they do not merge.
  media = Records({{6, 8}, {8, 10}});
  constr::MergePictureRuns(segments, media, source_);
  EXPECT_EQ(media.size(), 2u);
}

}  // namespace
