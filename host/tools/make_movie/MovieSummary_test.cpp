/*
 * Checks CountTimeline on a timeline built by hand from NodeView values, and the exact text of
 * LengthText, MakeStatusText and FormatSummary. The helpers build only the fields CountTimeline
 * reads: the node type, stop time, sub-object class and user id, the majortype of each group, and
 * the child lists that Walk descends.
 */
#include "host/tools/make_movie/MovieSummary.h"

#include <gtest/gtest.h>

#include "platform/des/mediatype.h"
#include "platform/host/records.h"
#include "timeline/OutsideTransforms.h"

namespace make_movie {
namespace {

using platform::des::NodeView;

// One second in timeline units, matching CountTimeline's divisor.
constexpr REFERENCE_TIME kSecond = 10'000'000;
// Neither of these classes is PictureRenderer or MooPlayer, so an effect of either counts as an
// ordinary effect.
constexpr CLSID kWipe = platform::Guid("{DE75D012-7A65-11D2-8CEA-00A0C9441E20}");
constexpr CLSID kImageEffect = platform::Guid("{AA478751-468A-41AB-9D97-263B6580FE8C}");

NodeView Node(TIMELINE_MAJOR_TYPE type, REFERENCE_TIME stop = 0, CLSID clsid = GUID_NULL, LONG userId = 0) {
  NodeView node;
  node.type = type;
  node.stop = stop;
  node.subObject = clsid;
  node.userId = userId;
  return node;
}

// Only the majortype is set, which is all CountTimeline compares.
NodeView Group(const GUID& majorType) {
  NodeView group = Node(TIMELINE_MAJOR_TYPE_GROUP);
  AM_MEDIA_TYPE type{};
  type.majortype = majorType;
  group.mediaType = platform::des::MediaType(type);
  return group;
}

NodeView Clip(double stopSeconds, std::vector<NodeView> effects = {}) {
  // 10.5 seconds becomes 105,000,000 units, which CountTimeline turns back into 10.5.
  NodeView clip = Node(TIMELINE_MAJOR_TYPE_SOURCE, static_cast<REFERENCE_TIME>(stopSeconds * kSecond));
  clip.effects = std::move(effects);
  return clip;
}

NodeView Effect(CLSID clsid) { return Node(TIMELINE_MAJOR_TYPE_EFFECT, 0, clsid); }

NodeView Composition(std::vector<NodeView> tracks, LONG userId = 0, std::vector<NodeView> effects = {}) {
  NodeView composition = Node(TIMELINE_MAJOR_TYPE_COMPOSITE, 0, GUID_NULL, userId);
  // Tracks go into `layers`, which Walk visits before sources, effects and transitions.
  composition.layers = std::move(tracks);
  composition.effects = std::move(effects);
  return composition;
}

NodeView Track(std::vector<NodeView> clips, std::vector<NodeView> transitions = {}) {
  NodeView track = Node(TIMELINE_MAJOR_TYPE_TRACK);
  track.sources = std::move(clips);
  track.transitions = std::move(transitions);
  return track;
}

TEST(MovieSummary, CountsWhatTheWrittenTimelineHolds) {
  using destl::outside::MooPlayer;
  using destl::outside::PictureRenderer;
  // Video: three clips (4, 10.5 and 6.25) give 3 segments and a length of 10.5. The picture effect
  // gives 1 picture. The wipe and MooPlayer transitions give 2 transitions. The two image effects
  // give 2 effects, and the composition's MooPlayer effect gives 1 overlay.
  NodeView video = Group(MEDIATYPE_Video);
  // Two tracks of the main composition: a video clip, a picture slot with its
  // picture, a clip with an effect; a wipe and a moo transition between them;
  // an overlay animation and an image effect over the movie.
  video.layers.push_back(Composition(
      {Track({Clip(4), Clip(10.5, {Effect(kImageEffect)})}, {Node(TIMELINE_MAJOR_TYPE_TRANSITION, 0, kWipe)}),
       Track({Clip(6.25, {Effect(PictureRenderer::kClsid)})},
             {Node(TIMELINE_MAJOR_TYPE_TRANSITION, 0, MooPlayer::kClsid)})},
      0, {Effect(MooPlayer::kClsid), Effect(kImageEffect)}));
  NodeView audio = Group(MEDIATYPE_Audio);
  // Audio: the user-id 4 composition is ignored, user id 5 has 3 clips and user id 6 has 4. The
  // audio clip ending at 10.5 does not affect the length, which comes from video only.
  audio.layers = {Composition({Track({Clip(4), Clip(10.5)})}, 4),
                  Composition({Track({Clip(6), Clip(10.5)}), Track({Clip(8)})}, 5),
                  Composition({Track({Clip(1), Clip(2)}), Track({Clip(3)}), Track({Clip(5)})}, 6)};
  platform::des::TimelineView view;
  view.groups = {video, audio};

  const TimelineCounts counts = CountTimeline(view);
  EXPECT_DOUBLE_EQ(counts.seconds, 10.5);
  EXPECT_EQ(counts.segments, 3);
  EXPECT_EQ(counts.pictures, 1);
  EXPECT_EQ(counts.transitions, 2);
  EXPECT_EQ(counts.effects, 2);
  EXPECT_EQ(counts.overlays, 1);
  EXPECT_EQ(counts.musicSections, 3);
  EXPECT_EQ(counts.soundClips, 4);
}

TEST(MovieSummary, WritesLengthsAndMakeStatusesReadably) {
  EXPECT_EQ(LengthText(0), "0.00 s (0:00)");
  EXPECT_EQ(LengthText(62.484), "62.48 s (1:02)");
  // The decimal part rounds up to 600.00 while the floored minutes stay at 9:59.
  EXPECT_EQ(LengthText(599.999), "600.00 s (9:59)");
  EXPECT_EQ(MakeStatusText(0), "none");
  EXPECT_EQ(MakeStatusText(ZR_MAKE_ALL_OK), "ALL_OK");
  EXPECT_EQ(MakeStatusText(ZR_MAKE_NOT_ALL_IMAGES | ZR_MAKE_HAD2REPEATMUSIC), "NOT_ALL_IMAGES | HAD2REPEATMUSIC");
  // 64 is not in the named table, so it prints as a number.
  EXPECT_EQ(MakeStatusText(ZR_MAKE_NOT_ALL_HL | 64), "NOT_ALL_HL | 64");
}

TEST(MovieSummary, NamesEveryCountOnALineOfItsOwn) {
  MovieSummary summary;
  summary.style = "Kids2";
  summary.styleName = "Town and Country";
  summary.progId = "Playset2.Kids2";
  summary.module = "/build/S00002_Playset2.so";
  summary.seed = 1234;
  // The aggregate fills TimelineCounts in field order (seconds, segments, pictures, transitions,
  // effects, overlays, soundClips, musicSections), so reordering the struct changes this test.
  summary.counts = {62.5, 23, 4, 18, 9, 7, 12, 3};
  summary.statEffects = 9;
  summary.statTransitions = 18;
  summary.makeStatus = ZR_MAKE_ALL_OK;
  summary.written = {"movie.xtl"};
  // Every value starts in the column set by "overlay animations:", the longest label.
  EXPECT_EQ(FormatSummary(summary),
            "style:              Kids2 \"Town and Country\" (Playset2.Kids2)\n"
            "module:             /build/S00002_Playset2.so\n"
            "seed:               1234\n"
            "length:             62.50 s (1:02)\n"
            "segments:           23\n"
            "pictures:           4\n"
            "transitions:        18\n"
            "effects:            9\n"
            "overlay animations: 7\n"
            "sound clips:        12\n"
            "music sections:     3\n"
            "make stat:          9 effects, 18 transitions\n"
            "make status:        ALL_OK\n"
            "written:            movie.xtl\n");
}

}  // namespace
}  // namespace make_movie
