/*
 * Tests VideoVirtualSrc over a test host serving media built in code, and the LocalShuffle helper
 * it uses. The fixture rebuilds the host and the source for each build, flattens the shots into
 * (item index, source start, source end) pieces with -1 marking a picture, and checks on the way
 * that the shots lie end to end from 0. Tests that shuffle seed the C runtime generator first so
 * that each run repeats. The cases cover how shots are cut, split, repeated and merged, how
 * pictures are placed, how far shuffling moves shots, the queries, scenes, highlights, host times
 * that are not numbers, and the limit on laid material.
 */
#include "engine/construct/VideoVirtualSrc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/construct/LocalShuffle.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"

namespace {

using constr::VideoShots;
using constr::VideoVirtualSrc;
using testmedia::Picture;
using testmedia::Video;

// Fed in as host times (ranges, boundaries, highlights, clip) to check that such values are
// skipped.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A one-second slice whose descriptor holds its start in element 0 and `quality` in element 2, so
// the scene test can tell which slice a scene came from by features[k][2].
host::SceneSlice Slice(float start, float quality) {
  host::SceneSlice slice;
  slice.range = {start, start + 1};
  slice.descriptor = {start, 0.5f, quality, 0.5f, 0.5f};
  return slice;
}

VideoVirtualSrc::Parameters Plain() {
  VideoVirtualSrc::Parameters p;
  // Pictures last 2 s, so every picture shot adds exactly 2 to the axis in the worked examples
  // below.
  p.maximumPieceLength = 1000.0f;  // no splitting
  p.pictureLength = 2.0f;
  return p;
}

// (item index, source start, source end) of every shot, and its picture flag
// as a source of -1.
struct Piece {
  std::int32_t item;
  float start, end;
  bool operator==(const Piece&) const = default;
};
// Lets gtest print pieces when a comparison of piece lists fails.
std::ostream& operator<<(std::ostream& out, const Piece& p) {
  return out << "{" << p.item << ", " << p.start << ", " << p.end << "}";
}

class VirtualSource : public ::testing::Test {
 protected:
  std::vector<Piece> Build(std::vector<host::MediaItem> items, const VideoVirtualSrc::Parameters& p) {
    host::MediaDescription media;
    media.items = std::move(items);
    // The source goes first so that the old host gets back the video data the source holds before
    // its destructor checks that everything handed out was returned.
    source_.reset();
    hosted_.reset();
    hosted_.emplace(std::move(media));
    source_.emplace();
    source_->Build(hosted_->Video(), p);
    std::vector<Piece> pieces;
    // The virtual start the next shot must have: 0 for the first, then the previous shot's virtual
    // end.
    float at = 0.0f;
    for (const VideoShots& shot : source_->Shots()) {
      // Exact equality: the shots must abut on the axis with no gap or overlap.
      EXPECT_EQ(shot.virtualStart, at);
      // A tolerance because the virtual end is a float sum while the length is stored on its own.
      EXPECT_NEAR(shot.virtualEnd - shot.virtualStart, shot.length, 1e-4f);
      at = shot.virtualEnd;
      pieces.push_back(shot.picture ? Piece{shot.itemIndex, -1, -1}
                                    : Piece{shot.itemIndex, shot.sourceStart, shot.sourceEnd});
    }
    return pieces;
  }

  std::optional<HostedMedia> hosted_;
  std::optional<VideoVirtualSrc> source_;
};

TEST_F(VirtualSource, OnlyRangesLongerThanElevenHundredthsGiveShots) {
  // Only the 0.12 s item yields a shot, and it shows as item index 1 (its place in the list), not
  // its id 2; with no shot at all Build throws the integer 0.
  EXPECT_EQ(Build({Video(1, 0.1f), Video(2, 0.12f)}, Plain()), (std::vector<Piece>{{1, 0, 0.12f}}));
  EXPECT_THROW(Build({Video(1, 0.1f)}, Plain()), int);
}

TEST_F(VirtualSource, ABoundaryCutsUnlessItLiesInsideAHighlightsBody) {
  // Around a boundary the 0.1 s on each side are dropped; inside a highlight
  // (10 to 15) only points within 0.1 s of its edges survive, and the pieces
  // that touch in the source join again.
  host::MediaItem nearEdge = Video(1, 20);
  nearEdge.highlights = {{10, 15}};
  nearEdge.shotBoundaries = {10.05f};
  EXPECT_EQ(Build({nearEdge}, Plain()), (std::vector<Piece>{{0, 0, 9.95f}, {0, 10.05f, 20}}));
  host::MediaItem inside = nearEdge;
  inside.shotBoundaries = {10.2f};
  // 10.2 lies more than 0.1 s inside the highlight's edges, so the boundary is ignored and the
  // whole item stays one shot.
  EXPECT_EQ(Build({inside}, Plain()), (std::vector<Piece>{{0, 0, 20}}));
}

TEST_F(VirtualSource, LongGapsAreSplitIntoEqualPieces) {
  host::MediaItem video = Video(1, 10, {{0, 4}, {6, 10}});
  auto p = Plain();
  p.maximumPieceLength = 3.0f;  // 10 s: 3 pieces of 3.33 s
  // Pieces in one range join again: the ranges' own ends are what remain.
  EXPECT_EQ(Build({video}, p), (std::vector<Piece>{{0, 0, 4}, {0, 6, 10}}));
  // The split pieces inside each range merge back, leaving one shot per usable range.
  EXPECT_EQ(source_->Shots().size(), 2u);
  p.shuffleLevel = 1.0f;  // shuffled apart, the pieces show
  // At full shuffle the pieces are moved apart, so they no longer touch in order and fewer of them
  // merge.
  std::srand(3);
  EXPECT_GT(Build({video}, p).size(), 2u);
}

TEST_F(VirtualSource, PassesRepeatTheVideoWhilePicturesShowAsOftenAsListed) {
  auto p = Plain();
  p.passes = 2;
  p.interleave = false;
  p.pictures = {1, 2, 2};
  // Items 0 and 4 are videos, items 1 to 3 pictures; item 4 gives one shot per usable range.
  const std::vector<host::MediaItem> items = {Video(1, 5), Picture(2), Picture(3), Picture(4),
                                              Video(5, 3, {{0, 1}, {2, 3}})};
  // Item 1 is listed once, item 2 twice (shown on both passes), item 3 not.
  EXPECT_EQ(
      Build(items, p),
      (std::vector<Piece>{
          {0, 0, 5}, {1, -1, -1}, {2, -1, -1}, {4, 0, 1}, {4, 2, 3}, {0, 0, 5}, {2, -1, -1}, {4, 0, 1}, {4, 2, 3}}));
  // Shot 1 is the picture of item index 1, whose host id is 2: itemIndex and itemId differ.
  EXPECT_EQ(source_->Shots()[1].itemId, 2);
  p.pictures = {1};
  p.passes = 1'000'000'000;  // passes that would lay nothing are not walked
  // With no video the result is the one listed picture, item index 1, whatever the pass count.
  EXPECT_EQ(Build({Picture(9), Picture(2)}, p), (std::vector<Piece>{{1, -1, -1}}));
}

TEST_F(VirtualSource, InterleavedPicturesTakeEvenSlotsByWhereTheItemsPicturesLie) {
  // Four video shots (the gaps keep them apart) and two pictures: six slots.
  const host::MediaItem video = Video(1, 35, {{0, 5}, {10, 15}, {20, 25}, {30, 35}});
  struct Case {
    bool firstIsPicture, lastIsPicture;
    std::vector<bool> pictureSlots;
  };
  // Six slots in all (C = 6), two pictures (m = 2), k = 0 and 1; e.g. with neither end a picture,
  // (0 + 1) * 6 / 3 = 2 and (1 + 1) * 6 / 3 = 4.
  const Case cases[] = {
      {false, false, {false, false, true, false, true, false}},  // (k + 1) C / (m + 1): 2, 4
      {true, true, {true, false, false, false, false, true}},    // 0 and k (C - 1) / (m - 1): 0, 5
      {true, false, {true, false, false, true, false, false}},   // k C / m: 0, 3
      {false, true, {false, false, true, false, false, true}},   // C - k C / m - 1: 5, 2
  };
  // Sits at index 0 or 3 so the item order stays the same while the ends are not pictures.
  const host::MediaItem noShots = Video(9, 0.05f);  // a video item that gives no shot
  for (const Case& c : cases) {
    std::vector<host::MediaItem> items = {c.firstIsPicture ? Picture(7) : noShots, video, Picture(8),
                                          c.lastIsPicture ? Picture(6) : noShots};
    auto p = Plain();
    // Item 2 is listed twice, so the one picture fills both picture slots.
    p.pictures = {2, 2};
    std::vector<bool> slots;
    for (const Piece& piece : Build(items, p)) slots.push_back(piece.start < 0);
    EXPECT_EQ(slots, c.pictureSlots) << c.firstIsPicture << c.lastIsPicture;
  }
}

TEST_F(VirtualSource, ShufflingKeepsEndPicturesAndMovesShotsNoFartherThanTheirReach) {
  host::MediaItem video = Video(2, 60);
  // Boundaries every 3 s cut 60 s into 20 shots; with the two pictures that makes 22.
  for (int s = 1; s < 20; ++s) video.shotBoundaries.push_back(3.0f * s);
  auto p = Plain();
  p.interleave = false;
  // Interleaving off, pictures 0 and 2 sit at their items' places: first and last.
  p.pictures = {0, 2};
  const std::vector<host::MediaItem> items = {Picture(1), video, Picture(3)};
  const std::vector<Piece> inOrder = Build(items, p);
  ASSERT_EQ(inOrder.size(), 22u);
  // Starting at k = 2 and stopping before the last piece compares only the 20 video shots, which
  // must rise in source order.
  for (std::size_t k = 2; k + 1 < inOrder.size(); ++k) EXPECT_LT(inOrder[k - 1].start, inOrder[k].start);

  p.shuffleLevel = 1.0f;
  for (unsigned seed = 1; seed < 10; ++seed) {
    std::srand(seed);
    const std::vector<Piece> shuffled = Build(items, p);
    EXPECT_EQ(shuffled.front(), (Piece{0, -1, -1})) << seed;
    EXPECT_EQ(shuffled.back(), (Piece{2, -1, -1})) << seed;
  }
}

TEST(LocalShuffle, NoElementLeavesItsReachOrTheRange) {
  for (std::int64_t reach : {1, 2, 5}) {
    for (unsigned seed = 1; seed < 30; ++seed) {
      std::srand(seed);
      std::vector<std::int64_t> list(30);
      for (std::size_t i = 0; i < list.size(); ++i) list[i] = static_cast<std::int64_t>(i);
      // Only indices 3 to 26 inclusive may move, each by at most `reach`, as the checks below
      // require.
      constr::LocalShuffle(list, reach, 3, 26);
      for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_LE(std::abs(list[i] - static_cast<std::int64_t>(i)), reach) << seed;
        if (i < 3 || i > 26) {
          EXPECT_EQ(list[i], static_cast<std::int64_t>(i));
        }
      }
    }
  }
  std::vector<int> untouched = {1, 2, 3};
  std::srand(1);
  // The first value drawn after seeding with 1, to show below that the calls drew nothing.
  const int next = std::rand();
  std::srand(1);
  // Zero reach, then a range of a single index: neither may change the list or draw from the
  // generator.
  constr::LocalShuffle(untouched, 0, 0, 2);
  constr::LocalShuffle(untouched, 4, 2, 2);
  EXPECT_EQ(untouched, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(std::rand(), next) << "nothing drawn";
}

TEST_F(VirtualSource, QueriesMapBetweenTheAxisAndTheMedia) {
  // Shots: video 0 [2, 6] at 0..4, picture 1 at 4..6, video 0 [8, 9] at 6..7.
  auto p = Plain();
  p.interleave = false;
  p.pictures = {1};
  // Item indices 0, 1, 2 with ids 5, 6, 7.
  Build({Video(5, 9, {{2, 6}}), Picture(6), Video(7, 9, {{8, 9}})}, p);
  EXPECT_FLOAT_EQ(source_->TotalLength(), 7.0f);
  struct Case {
    float t;
    std::int32_t index;
    float end;
    bool picture;
  };
  // At t = 4 the first shot whose end lies past 4 is the picture, yet IsPictureAt is false because
  // 4 is its edge, not strictly inside; 7 and 100 answer as the last shot.
  for (const Case& c : {Case{0, 0, 4, false}, Case{3.9f, 0, 4, false}, Case{4, 1, 6, false}, Case{5, 1, 6, true},
                        Case{6.5f, 2, 7, false}, Case{7, 2, 7, false}, Case{100, 2, 7, false}}) {
    EXPECT_EQ(source_->ShotIndexAt(c.t), c.index) << c.t;
    EXPECT_FLOAT_EQ(source_->ShotEndAt(c.t), c.end) << c.t;
    EXPECT_EQ(source_->IsPictureAt(c.t), c.picture) << c.t;
  }
  std::vector<float> boundaries;
  source_->ShotBoundaries(boundaries);
  EXPECT_EQ(boundaries, (std::vector<float>{4, 6}));
  // Shot 2 starts at source 8 and virtual 6: 6 + (8.5 - 8) = 6.5.
  EXPECT_FLOAT_EQ(source_->ToVirtual(8.5f, 2), 6.5f);

  // Start 1 lies in shot 0 (source 2, virtual 0): 1..3 maps to 3..5, with source set to the shot
  // index 0 and itemId 5.
  ShotRecord video(1, 2, -1);  // virtual 1..3
  source_->MapToSource(video);
  EXPECT_EQ(video.source, 0);
  EXPECT_EQ(video.itemId, 5);
  EXPECT_FLOAT_EQ(video.start, 3);
  EXPECT_FLOAT_EQ(video.end, 5);
  EXPECT_EQ(video.picture, 0);
  ShotRecord picture(4.5f, 1, -1);
  // Preset to 0 so the check below shows MapToSource sets the flag.
  picture.picture = 0;
  source_->MapToSource(picture);
  EXPECT_EQ(picture.source, 1);
  EXPECT_EQ(picture.itemId, 6);
  EXPECT_EQ(picture.start, 0);
  EXPECT_EQ(picture.end, 0);
  EXPECT_EQ(picture.picture, 1);
  ShotRecord beyond(7.5f, 1, -1);  // past the axis: the last shot's media
  source_->MapToSource(beyond);
  EXPECT_EQ(beyond.source, 2);
  // Treated as shot 2: 8 + (7.5 - 6) = 9.5.
  EXPECT_FLOAT_EQ(beyond.start, 9.5f);
}

TEST_F(VirtualSource, ScenesFollowTheSlicesEachShotShows) {
  host::MediaItem video = Video(1, 20, {{2, 12}, {14, 20}});
  video.slices = {Slice(15, 0.3f), Slice(0, 0.1f), Slice(8, 0.2f)};  // out of order
  host::MediaItem bare = Video(2, 5);                                // no slices: no scenes of its own
  auto p = Plain();
  p.interleave = false;
  p.pictures = {1};
  Build({video, Picture(3), bare}, p);
  // Shots: [2, 12] at 0..10, [14, 20] at 10..16, picture at 16..18, bare at 18..23.
  std::vector<float> starts;
  std::vector<std::vector<float>> features;
  source_->SceneData(starts, features);
  // Shot [2, 12] starts in the slice from 0 (scene at 0) and meets the slice from 8 at 8 - 2 = 6;
  // shot [14, 20] starts in the slice from 8 (scene at 10) and meets the slice from 15 at 10 + 1 =
  // 11; the picture adds 16; the bare item none.
  EXPECT_EQ(starts, (std::vector<float>{0, 6, 10, 11, 16}));
  ASSERT_EQ(features.size(), 5u);
  EXPECT_EQ(features[0][2], 0.1f);  // the slice from 0 covers the shot's start
  EXPECT_EQ(features[1][2], 0.2f);
  EXPECT_EQ(features[2][2], 0.2f);  // the shot from 14 starts in the slice from 8
  EXPECT_EQ(features[3][2], 0.3f);
  EXPECT_EQ(features[4], VideoVirtualSrc::PictureDescriptor());
}

TEST_F(VirtualSource, HighlightsMapThroughTheFirstShotHoldingTheirMiddle) {
  host::MediaItem video = Video(1, 10, {{2, 10}});
  video.highlights = {{4, 5}, {0, 1}};  // the second lies in no usable range
  auto p = Plain();
  p.passes = 2;
  p.interleave = false;
  p.pictures = {1};
  Build({video, Picture(2)}, p);
  // Shots: [2, 10] at 0..8, picture at 8..10, [2, 10] at 10..18.
  std::vector<std::pair<float, float>> highlights;
  source_->VirtualHighlights(highlights);
  // The middle 4.5 lies first in the first-pass shot, giving 2..3 and no second-pass copy; the
  // picture 8..10 gives its middle 9 as a point; {0, 1} is dropped.
  EXPECT_EQ(highlights, (std::vector<std::pair<float, float>>{{2, 3}, {9, 9}}));
}

TEST_F(VirtualSource, HostTimesThatAreNotNumbersAreLeftOut) {
  host::MediaItem video = Video(1, 10, {{0, 4}, {kNaN, 8}, {6, 10}});
  video.shotBoundaries = {kNaN, 2};
  video.highlights = {{kNaN, 3}};
  host::MediaItem noClip = Video(2, 5);
  noClip.clip = {kNaN, kNaN};
  // The NaN range and boundary are skipped, the boundary at 2 drops 0.1 s on each side, and the
  // item whose clip is NaN still yields its usable range 0..5.
  EXPECT_EQ(Build({video, noClip}, Plain()), (std::vector<Piece>{{0, 0, 1.9f}, {0, 2.1f, 4}, {0, 6, 10}, {1, 0, 5}}));
  std::vector<std::pair<float, float>> highlights;
  source_->VirtualHighlights(highlights);
  EXPECT_TRUE(highlights.empty());
}

TEST_F(VirtualSource, MaterialBeyondWhatAConstructionLaysOutIsRefused) {
  auto p = Plain();
  // Five passes of a day-long video exceed what one construction lays out.
  p.passes = 5;  // five days of video
  EXPECT_THROW(Build({Video(1, 86400)}, p), InvalidHostDataError);
  p = Plain();
  // A single pass is refused as well when the piece length is this small.
  p.maximumPieceLength = 1e-6f;
  EXPECT_THROW(Build({Video(1, 86400)}, p), InvalidHostDataError);
}

}  // namespace
