/*
 * Checks how SoundFX loads rows and places items, mostly through one table of single-item cases.
 * Each case reports the clip it expects, or none. Further tests cover the clip's name, type and
 * volume, the order of new clips after existing ones, placing one set over two spans, and how Load
 * scales times and appends.
 */
#include "timeline/SoundFX.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Lies past every span these tests use, so the limit never cuts a clip unless a case sets its own.
constexpr float kNoLimit = 1000;

struct Envelope {
  float fadeInStart, fadeInEnd, fadeOutStart, fadeOutEnd;
};

struct Placed {
  float mediaIn, mediaOut, in, out;
  Envelope envelope;
};

// Float comparisons allow for rounding in the span arithmetic, such as 10 + 4 × 0.0725.
void ExpectClip(const destl::SrcClip& clip, const Placed& want) {
  EXPECT_FLOAT_EQ(clip.GetMediaIn(), want.mediaIn);
  EXPECT_FLOAT_EQ(clip.GetMediaOut(), want.mediaOut);
  EXPECT_FLOAT_EQ(clip.GetTimelineIn(), want.in);
  EXPECT_FLOAT_EQ(clip.GetTimelineOut(), want.out);
  EXPECT_FLOAT_EQ(clip.GetFadeInStart(), want.envelope.fadeInStart);
  EXPECT_FLOAT_EQ(clip.GetFadeInEnd(), want.envelope.fadeInEnd);
  EXPECT_FLOAT_EQ(clip.GetFadeOutStart(), want.envelope.fadeOutStart);
  EXPECT_FLOAT_EQ(clip.GetFadeOutEnd(), want.envelope.fadeOutEnd);
}

TEST(SoundFXPlace, OneItemOverOneSpan) {
  struct Case {
    const char* name;
    float unit;
    SoundFX::Row row;
    float a, b, limit;
    std::optional<Placed> want;
  };
  // A trace of the second case: unit 100 turns 50 and 100 into 0.5 and 1, so 10..14 gives 12..14.
  // Media stop -1 adds no cap, and exponent 0 makes the media run 0..2. In the limit-at-start
  // case, length 0 still passes, and fades of 0.4 each shrink by 0/0.8 to nothing. In the last
  // case, stop = 10 + (1 - 2) = 9, so the length is -1 and no clip is made.
  const Case cases[] = {
      {"an end before the start plays the media range; fades too long for it shrink together",
       1, {u"s.wav", 0, 0.1f, 0.1f, -1, 0, 0.29f, 0, 1}, 10, 14, kNoLimit,
       Placed{0, 0.29f, 10, 10.29f, {0, 0.145f, 0.145f, 0.29f}}},
      {"table units: the second half of the span", 100, {u"s.wav", 50, 0, 0, 100, 0, -1, 0, 1}, 10, 14, kNoLimit,
       Placed{0, 2, 12, 14, {0, 0, 2, 2}}},
      {"rate exponent 1 consumes twice the length of media", 100, {u"s.wav", 0, 0, 0, 100, 1, -1, 1, 1}, 0, 2,
       kNoLimit, Placed{1, 5, 0, 2, {0, 0, 2, 2}}},
      {"fades that fit stay as the span gives them", 1, {u"s.wav", 0, 0.1f, 0.2f, 1, 0, -1, 0, 1}, 0, 10, kNoLimit,
       Placed{0, 10, 0, 10, {0, 1, 8, 10}}},
      {"no media stop: the span fraction, whatever the media", 1, {u"s.wav", 0.25f, 0, 0, 0.75f, 3, -1, 0, 1}, 0, 4,
       kNoLimit, Placed{3, 5, 1, 3, {0, 0, 2, 2}}},
      {"a media stop cuts a longer span fraction", 1, {u"s.wav", 0, 0, 0, 1, 2, 3, 0, 1}, 0, 4, kNoLimit,
       Placed{2, 3, 0, 1, {0, 0, 1, 1}}},
      {"a limit inside the clip cuts it", 1, {u"s.wav", 0, 0, 0.5f, 1, 0, -1, 0, 1}, 10, 14, 12,
       Placed{0, 2, 10, 12, {0, 0, 0, 2}}},
      {"a limit at the start leaves a clip of no length", 1, {u"s.wav", 0, 0.1f, 0.1f, 1, 0, -1, 0, 1}, 10, 14, 10,
       Placed{0, 0, 10, 10, {0, 0, 0, 0}}},
      {"a limit before the start: no clip", 1, {u"s.wav", 0.5f, 0, 0, 1, 0, -1, 0, 1}, 10, 14, 11, std::nullopt},
      {"an end before the start and a media stop below the media start: no clip", 1,
       {u"s.wav", 0, 0, 0, -1, 2, 1, 0, 1}, 10, 14, kNoLimit, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFX sounds(u"", c.unit);
    // A span of exactly one row, so each case holds a single item.
    sounds.Load({&c.row, 1});
    std::vector<destl::SrcClip> clips;
    sounds.Place(clips, c.a, c.b, c.limit);
    if (!c.want) {
      EXPECT_TRUE(clips.empty());
      continue;
    }
    ASSERT_EQ(clips.size(), 1u);
    ExpectClip(clips[0], *c.want);
  }
}

TEST(SoundFXPlace, ClipsAreNamedSoundEffectsInItemOrderAfterWhatTheListHeld) {
  constexpr SoundFX::Row kRows[] = {
      {u"whoosh.wav", 0, 0, 0, 1, 0, -1, 0, 0.5f},
      {nullptr, 0.5f, 0, 0, 1, 0, -1, 0, 2},
  };
  auto sounds = SoundFX::Create(u"/style/sfx/", 1, kRows);
  // Starts with one default clip, so the placed clips must land at indexes 1 and 2 behind it.
  std::vector<destl::SrcClip> clips(1);
  sounds->Place(clips, 0, 2, kNoLimit);
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[1].GetName().View(), u"/style/sfx/whoosh.wav");
  EXPECT_EQ(clips[1].GetSourceType(), destl::SrcClip::kSoundEffect);
  EXPECT_EQ(clips[1].GetVolume(), 0.5f);
  // Place sets no user id or ordering key, so both stay at the clip defaults.
  EXPECT_EQ(clips[1].GetUserId(), -1);
  EXPECT_EQ(clips[1].GetOrderingKey(), -1);
  // The null name loaded as empty, leaving the folder alone as the file name.
  EXPECT_EQ(clips[2].GetName().View(), u"/style/sfx/");
  EXPECT_EQ(clips[2].GetVolume(), 2.0f);
  // Start 0.5 of span 0..2 lands at 1.
  EXPECT_EQ(clips[2].GetTimelineIn(), 1.0f);
}

TEST(SoundFXPlace, EverySpanGetsItsOwnClips) {
  // Unit 100 turns 25..75 into 0.25..0.75. Over 0..4 that is 1..3, and over 10..12 it is
  // 10.5..11.5. With exponent 0, the media runs as long as each clip: 2 and 1.
  constexpr SoundFX::Row kRows[] = {{u"chime.wav", 25, 0, 0, 75, 0, -1, 0, 1}};
  auto sounds = SoundFX::Create(u"", 100, kRows);
  std::vector<destl::SrcClip> clips;
  sounds->Place(clips, 0, 4, kNoLimit);
  sounds->Place(clips, 10, 12, kNoLimit);
  ASSERT_EQ(clips.size(), 2u);
  ExpectClip(clips[0], {0, 2, 1, 3, {0, 0, 2, 2}});
  ExpectClip(clips[1], {0, 1, 10.5f, 11.5f, {0, 0, 1, 1}});
  ASSERT_EQ(sounds->Items().size(), 1u);
  EXPECT_FLOAT_EQ(sounds->Items()[0].start, 0.25f) << "placing leaves the items as loaded";
}

TEST(SoundFXLoad, ScalesTheTimesOnlyAndAppends) {
  constexpr SoundFX::Row kRows[] = {{u"a.wav", 10, 20, 30, 40, 1, 2, 3, 4}};
  SoundFX sounds(u"dir/", 10);
  // An empty span adds nothing. The two loads that follow append rather than replace, and only the
  // four times are divided by 10.
  sounds.Load({});
  EXPECT_TRUE(sounds.Items().empty());
  sounds.Load(kRows);
  sounds.Load(kRows);
  ASSERT_EQ(sounds.Items().size(), 2u);
  const SoundFX::Item& item = sounds.Items()[1];
  EXPECT_EQ(item.name, u"a.wav");
  EXPECT_FLOAT_EQ(item.start, 1);
  EXPECT_FLOAT_EQ(item.fadeIn, 2);
  EXPECT_FLOAT_EQ(item.fadeOut, 3);
  EXPECT_FLOAT_EQ(item.end, 4);
  EXPECT_EQ(item.mediaStart, 1);
  EXPECT_EQ(item.mediaStop, 2);
  EXPECT_EQ(item.rateExponent, 3);
  EXPECT_EQ(item.level, 4);
}

}  // namespace
