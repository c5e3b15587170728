/*
 * Writes single clips into a fixture timeline and checks the nodes it records. The tests cover
 * colour sources, sub-frame media lengthening by source type, and slow-motion nodes by output
 * height and preview. They also cover which user ids are written, the failure of each writing
 * step, which source types get clip effects, and ClipOrder.
 */
#include "timeline/SrcClip.h"

#include <gtest/gtest.h>

#include "timeline/OutsideTransforms.h"
#include "timeline/testing/WriterFixture.h"

namespace destl {
namespace {

using namespace destl::testing;

// The full and preview options differ only in their first field. The tests pass kPreview alongside
// a preview track.
const WriteOptions kFull{0, -1};
const WriteOptions kPreview{1, -1};

// A clip named shot.avi through the ANSI constructor, a video shot unless another type is given.
SrcClip Shot(float mediaIn, float mediaOut, float timelineIn, float timelineOut, LONG type = SrcClip::kVideoShot) {
  SrcClip clip(std::string("shot.avi"), mediaIn, mediaOut, timelineIn, timelineOut);
  clip.SetSourceType(type);
  return clip;
}

class ClipWriting : public WriterFixture {};

TEST_F(ClipWriting, AColourClipIsAColourSourceWithoutMedia) {
  auto track = VideoTrack(320, 240);
  // The name alone makes this a colour source, so the 0..3 media times are not written.
  SrcClip clip(std::string("Color"), 0, 3, 2, 5);
  clip.SetSourceType(SrcClip::kPictureSlot);
  clip.SetColor(0x123456);
  clip.SetUserId(7);
  EXPECT_EQ(clip.Write(timeline.get(), track, &kFull), S_OK);

  const auto sources = WrittenTrack().sources;
  ASSERT_EQ(sources.size(), 1u);
  const NodeView& colour = sources[0];
  EXPECT_EQ(colour.subObject, CLSID_ColorSource);
  EXPECT_EQ(colour.mediaName, u"");
  EXPECT_EQ(colour.mediaStart, 0);
  EXPECT_EQ(colour.mediaStop, 0);
  EXPECT_EQ(colour.start, 2 * kSecond);
  EXPECT_EQ(colour.stop, 5 * kSecond);
  EXPECT_EQ(colour.userId, 7);
  // The colour is the only property written.
  EXPECT_EQ(colour.properties, (std::vector<Property>{{u"Color", 0, {IntValue(0x123456)}}}));
}

// A video clip shorter than one output frame plays a thousandth of a second of
// its media; music and shot sound keep their media times.
TEST_F(ClipWriting, ClipsShorterThanAFrame) {
  struct Case {
    float mediaLength;
    LONG type;
    REFERENCE_TIME writtenStop;
  };
  // A 0.02 s media range is lengthened to 0.001 s (10,010,000) for video shots and picture slots
  // alike. A 0.05 s range is kept, so the 320x240 track's frame lies between the two. Music and
  // shot sound keep 0.02 s.
  const Case cases[] = {
      {0.02f, SrcClip::kVideoShot, 10'010'000},
      {0.02f, SrcClip::kPictureSlot, 10'010'000},
      {0.05f, SrcClip::kVideoShot, 10'500'000},
      {0.02f, SrcClip::kMusicSection, 10'200'000},
      {0.02f, SrcClip::kShotSound, 10'200'000},
  };
  for (const Case& c : cases) {
    NewTimeline();
    auto track = VideoTrack(320, 240);
    EXPECT_EQ(Shot(1.0f, 1.0f + c.mediaLength, 0, 1, c.type).Write(timeline.get(), track, &kFull), S_OK);
    const auto source = WrittenTrack().sources.at(0);
    EXPECT_EQ(source.mediaName, u"shot.avi");
    EXPECT_EQ(source.mediaStart, 10'000'000);
    // A tolerance of 1 covers float rounding before the truncation to reference time.
    EXPECT_NEAR(source.mediaStop, c.writtenStop, 1) << c.mediaLength << " type " << c.type;
  }
}

// A clip stretched on a standard-definition output gets a slow-motion node
// over its timeline range, except in preview.
TEST_F(ClipWriting, SlowMotionOnStandardDefinitionOutputs) {
  struct Case {
    DWORD width, height;
    bool preview;
    float mediaLength;
    bool slowed;
  };
  // Every clip spans 4..6 on the timeline, so 1 s of media gives a factor of 2. A 320x240 output
  // and a preview get no node. Media of 2 s and 1.99999 s count as unstretched, but 1.9999 s falls
  // under the tolerance and is slowed.
  const Case cases[] = {
      {720, 576, false, 1.0f, true},   {720, 480, false, 1.0f, true},  {320, 240, false, 1.0f, false},
      {720, 576, true, 1.0f, false},   {720, 576, false, 2.0f, false}, {720, 576, false, 1.99999f, false},
      {720, 576, false, 1.9999f, true},
  };
  for (const Case& c : cases) {
    NewTimeline();
    auto track = VideoTrack(c.width, c.height, c.preview);
    SrcClip clip = Shot(3, 3 + c.mediaLength, 4, 6);
    EXPECT_EQ(clip.Write(timeline.get(), track, c.preview ? &kPreview : &kFull), S_OK);

    const auto written = WrittenTrack();
    const auto what = ::testing::Message() << c.width << "x" << c.height << (c.preview ? " preview" : "") << " media "
                                           << c.mediaLength;
    ASSERT_EQ(written.effects.size(), c.slowed ? 1u : 0u) << what;
    if (c.slowed) {
      const NodeView& slow = written.effects[0];
      EXPECT_EQ(slow.subObject, outside::ImageEffect::kClsid) << what;
      EXPECT_EQ(slow.start, 4 * kSecond);
      EXPECT_EQ(slow.stop, 6 * kSecond);
      ASSERT_EQ(slow.properties.size(), 3u);
      EXPECT_EQ(slow.properties[0], (Property{u"EffectType", 0, {IntValue(17)}}));
      EXPECT_EQ(slow.properties[1], (Property{u"Copyright", 0, {IntValue(outside::kCopyright)}}));
      EXPECT_EQ(slow.properties[2].name, u"SloMoFactor");
      EXPECT_NEAR(slow.properties[2].values.at(0).real, 2.0 / c.mediaLength, 1e-6) << what;
    }
  }
}

TEST_F(ClipWriting, UserIdsAboveZeroOnlyAndNeverOnShotSound) {
  struct Case {
    LONG userId;
    LONG type;
    LONG written;
  };
  // Ids 0 and -1 leave the recorded id at 0. Shot sound never gets one, while a music section
  // does.
  for (const Case c : {Case{0, SrcClip::kVideoShot, 0}, Case{-1, SrcClip::kVideoShot, 0},
                       Case{5, SrcClip::kShotSound, 0}, Case{5, SrcClip::kVideoShot, 5},
                       Case{5, SrcClip::kMusicSection, 5}}) {
    NewTimeline();
    auto track = VideoTrack(320, 240);
    SrcClip clip = Shot(0, 1, 0, 1, c.type);
    clip.SetUserId(c.userId);
    EXPECT_EQ(clip.Write(timeline.get(), track, &kFull), S_OK);
    EXPECT_EQ(WrittenTrack().sources.at(0).userId, c.written) << c.userId << " type " << c.type;
  }
}

TEST_F(ClipWriting, FailuresEndTheClipWithTheirResult) {
  struct Case {
    const char* call;
    std::string subject;
  };
  // Each case fails one call once. Write must return that failure, and the track must end up with
  // no source, even when SrcAdd itself is what fails. The 720x576 track has a video output, so the
  // media-type query is reached.
  const Case cases[] = {
      {"IAMTimeline::CreateEmptyNode", "SOURCE"},
      {"IAMTimelineSrc::SetMediaName", ""},
      {"IAMTimelineGroup::GetMediaType", ""},
      {"IAMTimelineSrc::SetMediaTimes", ""},
      {"IAMTimelineTrack::SrcAdd", ""},
  };
  for (const Case& c : cases) {
    NewTimeline();
    auto track = VideoTrack(720, 576);
    platform::fault::FailNext(c.call, E_OUTOFMEMORY, c.subject);
    EXPECT_EQ(Shot(0, 1, 0, 2).Write(timeline.get(), track, &kFull), E_OUTOFMEMORY) << c.call;
    EXPECT_TRUE(WrittenTrack().sources.empty()) << c.call;
  }
}

// Two effects per clip: both are written for video shots and picture slots, and neither for music
// or shot sound.
TEST_F(ClipWriting, ClipEffectsGoOnTheTrackExceptForSound) {
  VideoEffect effect;
  effect.SetParam(LevelParam(u"", false, 3));
  effect.SetStart(1);
  effect.SetStop(2);

  for (LONG type : {SrcClip::kVideoShot, SrcClip::kPictureSlot, SrcClip::kMusicSection, SrcClip::kShotSound}) {
    NewTimeline();
    auto track = VideoTrack(320, 240);
    SrcClip clip = Shot(0, 3, 0, 3, type);
    clip.AddEffect(effect);
    clip.AddEffect(effect);
    EXPECT_EQ(clip.WriteEffects(timeline.get(), track, &kFull), S_OK);
    const bool sound = type == SrcClip::kMusicSection || type == SrcClip::kShotSound;
    EXPECT_EQ(WrittenTrack().effects.size(), sound ? 0u : 2u) << "type " << type;
  }
}

// The key decides first and time only breaks ties. A clip never sorts before itself.
TEST(ClipOrder, ByKeyThenTimelineIn) {
  SrcClip early = Shot(0, 1, 1, 2), late = Shot(0, 1, 5, 6);
  early.SetOrderingKey(2);
  late.SetOrderingKey(1);
  EXPECT_TRUE(ClipOrder(late, early));
  late.SetOrderingKey(2);
  EXPECT_TRUE(ClipOrder(early, late));
  EXPECT_FALSE(ClipOrder(early, early));
}

}  // namespace
}  // namespace destl
