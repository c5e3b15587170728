#include "engine/construct/MediaSelector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"

namespace {

using constr::MediaSelector;
using testmedia::Picture;
using testmedia::Video;

class MediaSelection : public ::testing::Test {
 protected:
  void Serve(float videoSeconds, int pictures) {
    host::MediaDescription media;
    if (videoSeconds > 0) media.items.push_back(Video(1, videoSeconds));
    for (int i = 0; i < pictures; ++i) media.items.push_back(Picture(10 + i));
    selector_.reset();
    hosted_.reset();
    hosted_.emplace(std::move(media));
    selector_.emplace();
    selector_->SetSources(nullptr, hosted_->Music(), hosted_->Video());
  }

  std::optional<HostedMedia> hosted_;
  std::optional<MediaSelector> selector_;
};

TEST_F(MediaSelection, PictureCountIsThePicturesShareOrWhatTheVideoLeavesOpen) {
  struct Case {
    float video;
    int pictures;
    std::int32_t passes;
    std::int32_t want;
  };
  // Music 60 s, average cut 2 s, material factor 0.5.
  const Case cases[] = {
      {40, 0, 1, 0},     // no pictures
      {40, 3, 1, 3},     // the pictures' share 0.1 of the music: 6 s, 3 pictures
      {40, 30, 1, 20},   // the video leaves 2/3 of the music: 40 s
      {200, 30, 1, 15},  // the video could fill it all: at least half the music
      {40, 3, 2, 6},     // two passes show each picture twice
  };
  for (const Case& c : cases) {
    Serve(c.video, c.pictures);
    EXPECT_EQ(selector_->PictureCount(60.0f, 0.5f, c.passes, 0.5, 2.0f), c.want)
        << c.video << " s, " << c.pictures << " pictures, " << c.passes << " passes";
  }
  Serve(40, 3);
  EXPECT_EQ(selector_->PictureCount(0.0f, 0.5f, 1, 0.5, 2.0f), 0) << "no music";
  EXPECT_EQ(selector_->PictureCount(60.0f, 0.5f, 2147483647, 0.5, 2.0f), 15) << "passes beyond counting";
}

TEST_F(MediaSelection, TheSelectorsGeneratorDrawsItsFiftySeedsWhenMade) {
  std::srand(4);
  for (int i = 0; i < 50; ++i) std::rand();
  const int following = std::rand();
  std::srand(4);
  MediaSelector selector;
  EXPECT_EQ(std::rand(), following);
}

TEST_F(MediaSelection, SectionTargetsCarryTheStylesValuesAndFreeTheRest) {
  Serve(10, 0);
  HostDataRef<ISlice> target;
  selector_->SectionTarget(target, 0.5f, 0);
  // Value 1 in element 0, value 2 in element 1, the quality (2) free, the
  // value pair in elements 3 and 4.
  EXPECT_EQ(target.GetDescriptor(), (std::vector<float>{-1, -1, -1, -1, -1}));

  // As Kids2 sets it up: x drawn from [0.8, 1], y unset, second value 1.
  const float ranges[] = {0.8f, -1.0f, 1.0f, -1.0f};
  const float second[] = {1.0f};
  const float first[] = {0.1f, 0.2f, 0.3f};
  selector_->SetTargetRanges(ranges);
  selector_->SetSecondTargetValues(second);
  selector_->SetFirstTargetValues(first);
  for (std::int32_t i = 0; i < 4; ++i) {
    selector_->SectionTarget(target, 0.5f, i);
    const std::vector<float> descriptor = target.GetDescriptor();
    ASSERT_EQ(descriptor.size(), 5u);
    EXPECT_EQ(descriptor[0], first[i % 3]);
    EXPECT_EQ(descriptor[1], 1.0f);
    EXPECT_EQ(descriptor[2], -1.0f);
    EXPECT_GE(descriptor[3], 0.8f);
    EXPECT_LE(descriptor[3], 1.0f);
    EXPECT_EQ(descriptor[4], -1.0f);
  }

  const constr::CurvePoint curve[] = {{0.0f, 0.0f}, {1.0f, 0.5f}};
  selector_->SetFirstTargetCurve(curve);
  selector_->SectionTarget(target, 0.5f, 0);
  EXPECT_EQ(target.GetDescriptor()[0], 0.25f) << "the curve comes before the list";
}

TEST_F(MediaSelection, EachRangedTargetDrawsOneSlotAndOneValueOfTheGeneratorXFirst) {
  Serve(10, 0);
  const float both[] = {0.0f, 2.0f, 1.0f, 3.0f};
  selector_->SetTargetRanges(both);
  std::srand(21);
  selector_.emplace();  // a fresh generator from seed 21
  selector_->SetSources(nullptr, hosted_->Music(), hosted_->Video());
  selector_->SetTargetRanges(both);
  HostDataRef<ISlice> target;
  selector_->SectionTarget(target, 0.5f, 0);
  const std::vector<float> drawn = target.GetDescriptor();

  std::srand(21);
  RandomSource same;
  const float x = static_cast<float>(same.Uniform(0.0f, 1.0f));
  const float y = static_cast<float>(same.Uniform(2.0f, 3.0f));
  EXPECT_EQ(drawn[3], x);
  EXPECT_EQ(drawn[4], y);
}

}  // namespace
