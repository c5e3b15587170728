/*
 * Runs PartitionStrategy4 over hosted test media and checks what it leaves behind. Ranges must
 * start on whole 0.25 s quanta and follow the music's order, both lists must carry the no-picture
 * marks and positions, and the continuation flags must match the gaps. Targets must be read at
 * each segment's intensity, and lists of different lengths must be refused. The fixture builds the
 * media, selector and virtual source afresh for each test and checks that no temporary file
 * outlives them.
 */
#include "engine/construct/PartitionStrategy4.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressState.h"
#include "engine/construct/MediaSelector.h"
#include "engine/construct/VideoVirtualSrc.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "tests/support/TempDir.h"

namespace {

using constr::PartitionStrategy4;
using constr::VideoVirtualSrc;

host::MediaDescription Media(float videoSeconds) {
  host::MediaDescription media;
  media.items.push_back(testmedia::Video(3, videoSeconds));
  media.music = testmedia::Song(60, 120);
  // Intensity rises from 0.2 at 0 s to 0.8 at 60 s, so a segment starting at 0 reads 0.2.
  media.music->intensity = {{0, 0.2f}, {60, 0.8f}};
  return media;
}

class PartitionStrategy : public ::testing::Test {
 protected:
  // Resets the progress module so no earlier test's progress carries over.
  PartitionStrategy() { ProgressState::Module().ResetForTesting(); }

  // Builds the virtual source over `videoSeconds` of video and partitions
  // segments of `wanted` seconds each.
  void Run(float videoSeconds, const std::vector<float>& wanted) {
    hosted_.emplace(Media(videoSeconds));
    selector_.emplace();
    selector_->SetSources(nullptr, hosted_->Music(), hosted_->Video());
    VideoVirtualSrc::Parameters p;
    p.maximumPieceLength = 1000.0f;
    selector_->VirtualSource()->Build(hosted_->Video(), p);
    float at = 0.0f;
    for (float w : wanted) {
      ShotRecord& segment = segments_.emplace_back(at, w, -1);
      // Marked with a picture so that Partition's reset to 0 can be seen.
      segment.picture = 1;
      media_.emplace_back(0.0f, w, -1).picture = 1;
      at = segment.end;
    }
    // A fixed seed for std::rand makes any use of it repeat from run to run.
    std::srand(5);
    PartitionStrategy4().Partition(*selector_, hosted_->Video(), hosted_->Music(), selector_->VirtualSource(), 60.0f,
                                   segments_, media_, continues_);
  }

  ~PartitionStrategy() override {
    // The selector goes before the media it was given, and the directory is checked after both,
    // while `dir_` still exists.
    selector_.reset();
    hosted_.reset();
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  }

  testing_support::TempDir dir_;
  // Set after `dir_` is made, so temporary files land in it for the test's lifetime.
  testing_support::ScopedEnv tmpdir_{"TMPDIR", dir_.str()};
  std::optional<HostedMedia> hosted_;
  std::optional<constr::MediaSelector> selector_;
  ShotList segments_, media_;
  std::vector<bool> continues_;
};

TEST_F(PartitionStrategy, PiecesThatFillTheAxisFollowEachOther) {
  Run(4, {2, 2});  // 16 quanta wanted of 16: laid end to end
  ASSERT_EQ(media_.size(), 2u);
  EXPECT_EQ(media_[0].start, 0.0f);
  EXPECT_EQ(media_[0].end, 2.0f);
  EXPECT_EQ(media_[1].start, 2.0f);
  EXPECT_EQ(media_[1].end, 4.0f);
  EXPECT_EQ(continues_, std::vector<bool>{true});
  for (const ShotList* list : {&segments_, &media_}) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      EXPECT_EQ((*list)[i].picture, 0);
      EXPECT_EQ((*list)[i].position, static_cast<std::int32_t>(i));
    }
  }
}

TEST_F(PartitionStrategy, PiecesLieOnTheAxisInTheMusicsOrder) {
  Run(60, {2, 3.1f, 1, 2.5f});
  ASSERT_EQ(media_.size(), 4u);
  ASSERT_EQ(continues_.size(), 3u);
  for (std::size_t i = 0; i < media_.size(); ++i) {
    EXPECT_GE(media_[i].start, 0.0f);
    EXPECT_LE(media_[i].end, 60.0f);
    const float quanta = media_[i].start / 0.25f;
    EXPECT_EQ(quanta, static_cast<float>(static_cast<int>(quanta))) << "starts on a quantum";
    if (i + 1 == media_.size()) continue;
    // Each piece takes whole quanta: 3.1 s takes 3.25 s of the axis.
    const float taken = std::ceil((media_[i].end - media_[i].start) / 0.25f) * 0.25f;
    EXPECT_LE(media_[i].start + taken, media_[i + 1].start);
    // A flag is set exactly when no quantum is left between the two pieces.
    EXPECT_EQ(continues_[i], media_[i].start + taken == media_[i + 1].start);
  }
}

TEST_F(PartitionStrategy, TargetsComeFromTheSelectorAtTheIntensityWhereEachSegmentStarts) {
  hosted_.emplace(Media(10));
  selector_.emplace();
  selector_->SetSources(nullptr, hosted_->Music(), hosted_->Video());
  const constr::CurvePoint curve[] = {{0.0f, 0.0f}, {1.0f, 1.0f}};
  // With this curve, the first element of a target comes out as the intensity itself (0.2 at 0 s).
  selector_->SetFirstTargetCurve(curve);
  ShotList segments = {ShotRecord(0, 30, -1), ShotRecord(30, 30, -1)};
  segments[1].picture = 1;  // takes no part
  std::vector<std::vector<float>> targets, weights;
  PartitionStrategy4::SectionTargets(*selector_, hosted_->Music(), 60.0f, segments, targets, weights);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_FLOAT_EQ(targets[0][0], 0.2f);  // the intensity at 0
  // Only the first element is set; the rest are negative and weigh 0.
  EXPECT_EQ(weights[0], (std::vector<float>{1, 0, 0, 0, 0}));
}

TEST_F(PartitionStrategy, ListsOfDifferentLengthsAreRefused) {
  hosted_.emplace(Media(10));
  selector_.emplace();
  ShotList segments = {ShotRecord(0, 2, -1)};
  ShotList media;
  std::vector<bool> continues;
  // One segment and no media: the length check throws before anything else runs.
  EXPECT_THROW(PartitionStrategy4().Partition(*selector_, hosted_->Video(), hosted_->Music(),
                                              selector_->VirtualSource(), 60.0f, segments, media, continues),
               std::logic_error);
}

}  // namespace
