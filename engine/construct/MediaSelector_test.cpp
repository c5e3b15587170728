#include "engine/construct/MediaSelector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/Exceptions.h"
#include "engine/ProgressState.h"
#include "engine/construct/testing/HostedMedia.h"
#include "engine/construct/testing/MediaItems.h"
#include "tests/support/TempDir.h"

namespace {

using constr::MediaSelector;
using testmedia::Picture;
using testmedia::Video;

using constr::VideoShots;

// A video of `seconds` with shot boundaries at `boundaries`.
host::MediaItem CutVideo(std::int32_t id, float seconds, std::vector<float> boundaries) {
  host::MediaItem video = Video(id, seconds);
  video.shotBoundaries = std::move(boundaries);
  return video;
}

// Back-to-back music segments of `lengths` seconds, and the media list wanting
// `share` of each.
struct Wanted {
  ShotList segments, media;
};
Wanted Segments(const std::vector<float>& lengths, float share = 1.0f) {
  Wanted w;
  float at = 0.0f;
  for (float length : lengths) {
    at = w.segments.emplace_back(at, length, -1).end;
    w.media.emplace_back(0.0f, length * share, -1);
  }
  return w;
}

// The item index of every shot of the virtual source.
std::vector<std::int32_t> ShotItems(const constr::VideoVirtualSrc& source) {
  std::vector<std::int32_t> items;
  for (const VideoShots& shot : source.Shots()) items.push_back(shot.itemIndex);
  return items;
}

class MediaSelection : public ::testing::Test {
 protected:
  MediaSelection() { ProgressState::Module().ResetForTesting(); }

  void Serve(float videoSeconds, int pictures) {
    host::MediaDescription media;
    if (videoSeconds > 0) media.items.push_back(Video(1, videoSeconds));
    for (int i = 0; i < pictures; ++i) media.items.push_back(Picture(10 + i));
    Serve(std::move(media));
  }
  // One video of `videoSeconds` and a song of `musicSeconds`.
  void ServeVideoAndSong(float videoSeconds, float musicSeconds) {
    host::MediaDescription media;
    media.items.push_back(Video(1, videoSeconds));
    media.music = testmedia::Song(musicSeconds, 120);
    Serve(std::move(media));
  }
  void Serve(host::MediaDescription media) {
    selector_.reset();
    hosted_.reset();
    hosted_.emplace(std::move(media));
    selector_.emplace();
    selector_->SetSources(hosted_->AppInfo(), hosted_->Music(), hosted_->Video());
  }

  // Select on `wanted` with the C generator seeded, an average cut of 2 s and
  // the material factor 0.5.
  void Select(Wanted& wanted, float materialLength, DWORD flags = 0, unsigned seed = 1) {
    std::srand(seed);
    selector_->Select(wanted.segments, wanted.media, 0.5, materialLength, 2.0f, flags);
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv tmpdir_{"TMPDIR", dir_.str()};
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

TEST_F(MediaSelection, PassesFollowTheMusicOverTheMaterial) {
  struct Case {
    float music, material;
    std::size_t passes;
  };
  for (const Case& c : {Case{100.0f, 60.0f, 2}, Case{60.01f, 60.0f, 1}}) {
    ServeVideoAndSong(30, c.music);
    Wanted wanted = Segments({5, 5}, 0.5f);
    Select(wanted, c.material);
    // One shot of the video for each pass.
    EXPECT_EQ(selector_->VirtualSource()->Shots().size(), c.passes) << c.music << " s over " << c.material << " s";
  }
}

TEST_F(MediaSelection, PicturesAreAllShownWhileMoreAreWantedThanThereAreElseChosenOnce) {
  struct Case {
    std::int32_t count, passes;
    std::vector<std::int32_t> want;
    bool chosen;  // SmartPic chose some (and asked the host about each picture once)
  };
  // Items: a video, then pictures 1, 2 and 3. The pictures' files do not
  // exist: they are analysed alike, and a choice of k of them spreads out.
  const Case cases[] = {
      {0, 2, {}, false},
      {3, 2, {1, 2, 3, 1, 2, 3}, false},
      {7, 3, {1, 2, 3, 1, 2, 3, 1}, true},
      {5, 2, {1, 2, 3, 1, 3}, true},
      {2, 3, {1, 3, 1, 3, 1, 3}, true},
  };
  for (const Case& c : cases) {
    Serve(10, 3);
    hosted_->Monitor().StartRecording();
    EXPECT_EQ(selector_->PickPictures(c.count, c.passes, 4.0f), c.want) << c.count << " in " << c.passes;
    hosted_->Monitor().StopRecording();
    const std::vector<std::string> calls = hosted_->Monitor().CallNames();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "IZRSourceList::GetSource"), c.chosen ? 3 : 0)
        << c.count << " in " << c.passes;
  }

  Serve(10, 0);
  EXPECT_EQ(selector_->PickPictures(5, 1, 4.0f), std::vector<std::int32_t>{}) << "no pictures";
}

TEST_F(MediaSelection, PicturesBeyondWhatOneAxisHoldsAreRefused) {
  Serve(10, 3);
  EXPECT_THROW(selector_->PickPictures(1, 1, 1e6f), InvalidHostDataError);
  // Every pass adds the same two pictures: the list stops growing at the
  // axis's bound, long before the passes run out.
  EXPECT_THROW(selector_->PickPictures(2, std::numeric_limits<std::int32_t>::max(), 10.0f), InvalidHostDataError);
  EXPECT_THROW(selector_->PickPictures(1, 1, 0.0f), InvalidHostDataError) << "pictures of no length";
}

TEST_F(MediaSelection, TheVirtualSourceIsLaidOutForTheSegmentsTheMaterialAndTheFlags) {
  Serve(30, 2);
  selector_->SetShuffleLevel(0.25f);
  struct Case {
    std::size_t segments;
    std::int32_t passes;
    DWORD flags;
    float pieceLength;
    bool interleave;
  };
  // 2 passes x (30 s of video + 2 pictures x 2 s / 0.5) / trunc(1.5 x 4).
  const Case cases[] = {
      {4, 2, 0, 2.0f * 38.0f / 6.0f, true},
      {1, 1, 0x40, 38.0f, true},
      {3, 1, 0x800, 38.0f / 4.0f, false},
      {3, 1, 0x840, 38.0f / 4.0f, true},
      {0, 1, 0, std::numeric_limits<float>::infinity(), true},
  };
  for (const Case& c : cases) {
    const auto p = selector_->SourceParameters(c.segments, c.passes, 0.5, 2.0f, c.flags, {2, 1});
    EXPECT_FLOAT_EQ(p.maximumPieceLength, c.pieceLength) << c.segments << " segments";
    EXPECT_EQ(p.interleave, c.interleave) << std::hex << c.flags;
    EXPECT_EQ(p.pictureLength, 4.0f);
    EXPECT_EQ(p.passes, c.passes);
    EXPECT_EQ(p.shuffleLevel, 0.25f);
    EXPECT_EQ(p.pictures, (std::vector<std::int32_t>{2, 1}));
  }
  Serve(0, 0);
  EXPECT_EQ(selector_->SourceParameters(3, 1, 0.5, 2.0f, 0, {}).maximumPieceLength,
            std::numeric_limits<float>::infinity())
      << "no material: nothing is split";
}

TEST_F(MediaSelection, PicturesKeepTheirPlacesOnlyWhenTheUserAsks) {
  struct Case {
    DWORD flags;
    std::vector<std::int32_t> want;
  };
  // Two pictures first, then two videos of three shots each; with the pictures
  // spread the first one opens the movie and the second comes half way.
  const Case cases[] = {
      {0x800, {0, 1, 2, 2, 2, 3, 3, 3}},
      {0x840, {0, 2, 2, 2, 1, 3, 3, 3}},
      {0, {0, 2, 2, 2, 1, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    host::MediaDescription media;
    media.items = {Picture(10), Picture(11), CutVideo(1, 12, {4, 8}), CutVideo(2, 12, {4, 8})};
    media.music = testmedia::Song(20, 120);
    Serve(std::move(media));
    Wanted wanted = Segments({5, 5, 5, 5}, 0.4f);
    Select(wanted, 100.0f, c.flags);
    EXPECT_EQ(ShotItems(*selector_->VirtualSource()), c.want) << std::hex << c.flags;
  }
}

TEST_F(MediaSelection, APieceReachingPastTheEndOfTheVideoEndsThere) {
  // Two pieces of 10 s over 5 s of video overlap evenly from 0 and 2.5 s.
  ServeVideoAndSong(5, 20);
  Wanted wanted = Segments({10, 10});
  Select(wanted, 20.0f);  // one pass
  ASSERT_EQ(wanted.media.size(), 2u);
  EXPECT_EQ(wanted.media[0].start, 0.0f);
  EXPECT_EQ(wanted.media[0].end, 5.0f);
  EXPECT_EQ(wanted.media[1].start, 2.5f);
  EXPECT_EQ(wanted.media[1].end, 5.0f);
  EXPECT_EQ(wanted.segments[1].start, 10.0f);
  EXPECT_EQ(wanted.segments[1].end, 20.0f) << "the music keeps its segments";
}

TEST_F(MediaSelection, WithoutUsableMediaTheVirtualSourceThrowsZero) {
  ServeVideoAndSong(0.1f, 20);
  Wanted wanted = Segments({10, 10});
  try {
    Select(wanted, 0.05f);
    ADD_FAILURE() << "no exception";
  } catch (int code) {
    EXPECT_EQ(code, 0);
  }
}

// Media drawn at random: videos with shots, highlights and excluded ranges,
// pictures, music cut into segments that each want most of their length.
host::MediaDescription RandomMedia(std::mt19937& random, float& materialLength) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  host::MediaDescription media;
  const int videos = static_cast<int>(random() % 4);
  const int pictures = static_cast<int>(random() % 5);
  float video = 0.0f;
  for (int v = 0; v < videos; ++v) {
    const float seconds = 2.0f + 40.0f * unit(random);
    host::MediaItem item = Video(v + 1, seconds);
    for (float at = 1.0f + 6.0f * unit(random); at < seconds - 0.5f; at += 0.5f + 6.0f * unit(random))
      item.shotBoundaries.push_back(at);
    if (seconds > 6.0f && unit(random) < 0.5f) {
      const float cut = 1.0f + (seconds - 4.0f) * unit(random);
      item.usable = {{0.0f, cut}, {cut + 1.5f, seconds}};
    }
    if (seconds > 4.0f) item.highlights.push_back({1.0f, 1.0f + 2.0f * unit(random)});
    for (const host::TimeRange& range : item.usable) video += range.Length();
    media.items.push_back(std::move(item));
  }
  for (int p = 0; p < pictures; ++p) media.items.push_back(Picture(100 + p));
  if (videos + pictures == 0) media.items.push_back(Picture(100));
  std::shuffle(media.items.begin(), media.items.end(), random);
  media.music = testmedia::Song(10.0f + 80.0f * unit(random), 120);
  materialLength = 2.0f * static_cast<float>(std::max(pictures, videos + pictures == 0 ? 1 : 0)) + 0.5f * video;
  return media;
}

TEST_F(MediaSelection, EverySegmentShowsOnePieceOfOneShotAndTheMusicStaysWhole) {
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int round = 0; round < 40; ++round) {
    float materialLength = 0.0f;
    host::MediaDescription media = RandomMedia(random, materialLength);
    const host::MediaDescription served = media;
    const float musicLength = media.music->duration;
    Serve(std::move(media));
    selector_->SetShuffleLevel(round % 3 == 0 ? 0.0f : unit(random));
    // Every fourth round, fewer and longer segments over a material overstated
    // much more: pieces reach past the end of the axis.
    const bool overstated = round % 4 == 3;
    if (overstated) materialLength *= 40.0f;
    std::vector<float> lengths;
    for (float at = 0.0f; at < musicLength; at += lengths.back())
      lengths.push_back(std::min(0.8f + (overstated ? 10.0f : 2.5f) * unit(random), musicLength - at));
    Wanted wanted = Segments(lengths, 0.8f + 0.2f * unit(random));
    const DWORD flags = std::vector<DWORD>{0, 0x800, 0x840}[round % 3];
    // Every fourth round the host overstates its material: one pass that
    // cannot hold what the music wants, and pieces overlap.
    if (round % 4 == 1) materialLength *= 4.0f;
    Select(wanted, materialLength, flags, static_cast<unsigned>(round));

    const std::string name = "round " + std::to_string(round);
    const ShotList& a = wanted.segments;
    const ShotList& b = wanted.media;
    ASSERT_EQ(a.size(), b.size()) << name;
    ASSERT_FALSE(a.empty()) << name;
    EXPECT_EQ(a.front().start, 0.0f) << name;
    EXPECT_EQ(a.back().end, wanted.segments.back().end) << name;
    EXPECT_FLOAT_EQ(a.back().end, musicLength) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const std::string at = name + ", segment " + std::to_string(i);
      EXPECT_EQ(a[i].position, static_cast<std::int32_t>(i)) << at;
      EXPECT_EQ(b[i].position, static_cast<std::int32_t>(i)) << at;
      if (i + 1 < a.size()) {
        EXPECT_EQ(a[i].end, a[i + 1].start) << at;
      }
      EXPECT_LT(a[i].start, a[i].end) << at;
      EXPECT_EQ(a[i].picture, b[i].picture) << at;
      ASSERT_GE(b[i].source, 0) << at;
      const host::MediaItem& item = served.items.at(static_cast<std::size_t>(b[i].source));
      EXPECT_EQ(b[i].itemId, item.id) << at;
      EXPECT_EQ(b[i].picture != 0, !item.isVideo) << at;
      if (b[i].picture) {
        EXPECT_EQ(b[i].start, 0.0f) << at;
        EXPECT_EQ(b[i].end, 0.0f) << at;
        continue;
      }
      // Inside one usable range of its video.
      EXPECT_LE(b[i].start, b[i].end) << at;
      const bool inside = std::any_of(item.usable.begin(), item.usable.end(), [&](const host::TimeRange& r) {
        return b[i].start >= r.start - 1e-3f && b[i].end <= r.end + 1e-3f;
      });
      EXPECT_TRUE(inside) << at << ": " << b[i].start << " to " << b[i].end;
    }
  }
}

}  // namespace
