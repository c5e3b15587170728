// The timeline assembly, the last step of a construction: FitClip, and the
// timeline that style::GenericStyle::BuildTimeline makes of scripted working
// lists, read as the in-memory timeline it leaves (after its layout).
#include "engine/construct/TimelineAssembly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/testing/DriverFixture.h"
#include "platform/des/TimelineView.h"
#include "timeline/EffectClsids.h"
#include "timeline/MPEffectParam.h"
#include "timeline/testing/LevelParam.h"

namespace {

using destl::testing::kFadeClsid;
using destl::testing::LevelParam;

// The key under which SetSetting writes the switches that the tests then expect the construction
// to honour.
constexpr const char* kSettingsKey = "SOFTWARE\\zoral Technologies\\030625\\STY040419";
// For the FitClip cases whose slot or media is not a number.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Fade builds a transition parameter set (the transitions test checks IsTransition on it), Effect
// a plain one; the level tags each so LevelOf can tell where a candidate ended up.
std::shared_ptr<destl::EffectParam> Fade(LONG level) { return std::make_shared<LevelParam>(kFadeClsid, true, level); }
std::shared_ptr<destl::EffectParam> Effect(LONG level) { return std::make_shared<LevelParam>(u"", false, level); }

LONG LevelOf(const destl::VideoEffect& effect) {
  const auto* param = dynamic_cast<const LevelParam*>(effect.GetParam());
  // -1 marks an effect without a LevelParam, a null parameter included, since dynamic_cast of null
  // yields null.
  return param ? param->Level() : -1;
}

// Every clip of a composition's tracks, in clip order.
std::vector<destl::SrcClip> ClipsOf(const destl::Composition& composition) {
  std::vector<destl::SrcClip> clips;
  for (const destl::Track& track : composition.GetTracks())
    clips.insert(clips.end(), track.GetClips().begin(), track.GetClips().end());
  // ClipOrder brings clips from several tracks into one order; ties keep track order.
  std::stable_sort(clips.begin(), clips.end(), destl::ClipOrder);
  return clips;
}

std::vector<LONG> KeysOf(const std::vector<destl::SrcClip>& clips) {
  std::vector<LONG> keys;
  for (const destl::SrcClip& clip : clips) keys.push_back(clip.GetOrderingKey());
  return keys;
}

std::vector<LONG> UserIdsOf(const std::vector<destl::Composition>& compositions) {
  std::vector<LONG> ids;
  for (const destl::Composition& composition : compositions) ids.push_back(composition.GetUserId());
  return ids;
}

// Names are wide strings, converted to UTF-8 so they compare with plain literals.
std::string NameOf(const destl::SrcClip& clip) { return platform::WideToUtf8(std::u16string(clip.GetName().View())); }

// A time equal to `want` as single precision goes, or not a number like it.
void ExpectTime(float got, float want, const char* what) {
  // EXPECT_FLOAT_EQ never passes for NaN, so a NaN want only asks that got is NaN too.
  if (std::isnan(want))
    EXPECT_TRUE(std::isnan(got)) << what << " " << got;
  else
    EXPECT_FLOAT_EQ(got, want) << what;
}

void ExpectTimes(const destl::SrcClip& clip, float mediaIn, float mediaOut, float in, float out) {
  ExpectTime(clip.GetMediaIn(), mediaIn, "media in");
  ExpectTime(clip.GetMediaOut(), mediaOut, "media out");
  ExpectTime(clip.GetTimelineIn(), in, "timeline in");
  ExpectTime(clip.GetTimelineOut(), out, "timeline out");
}

// Builds on the driver fixture, which serves host media and a scripted style.
class TimelineAssemblyTest : public DriverTest {
 protected:
  // Constructs with the host serving `media` and the style following `script`.
  const destl::TimeLine& Build(const host::MediaDescription& media, const ScriptedStyle::Script& script) {
    // Serve must come before Construct, which is expected to succeed and leave the built timeline
    // with the style.
    Serve(media, script);
    EXPECT_EQ(Construct(), S_OK);
    EXPECT_NE(Style().built, nullptr);
    return *Style().built;
  }

  // Writes a REG_DWORD under HKEY_LOCAL_MACHINE, so it needs write access there; an ASSERT failure
  // returns from this helper only.
  static void SetSetting(const char* name, DWORD value) {
    platform::registry::ScopedKey key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
  }
};

// ---- FitClip

TEST_F(TimelineAssemblyTest, FitClipFitsTheMediaToTheSlotAndAddsHandles) {
  struct Case {
    const char* name;
    float mediaIn, mediaOut, in, out;
    bool exactFit;
    bool usable;
    float wantMediaIn, wantMediaOut, wantIn, wantOut, wantFactor;
  };
  // Each case lists the clip before and after FitClip. The expected values carry 0.1 s handles:
  // e.g. media 5–7 in slot 10–13 expects media 4.9–8.1, slot 9.9–13.1 and factor 1.5 (3 s of slot
  // over 2 s of media), while a 60 s slot over 1 s of media is reported unusable.
  const Case cases[] = {
      {"a longer slot slows the media down", 5, 7, 10, 13, false, true, 4.9f, 8.1f, 9.9f, 13.1f, 1.5f},
      {"lengths within a thousandth: handles only", 5, 7.0005f, 10, 12, false, true, 4.9f, 7.1005f, 9.9f, 12.1f, 1},
      {"a shorter slot cuts the media", 5, 9, 10, 12, false, true, 4.9f, 7.1f, 9.9f, 12.1f, 1},
      {"50 times the media is still usable", 0, 1, 10, 60, false, true, 0, 50.1f, 10, 60.1f, 50},
      {"more than 50 times is not, with the media stretched all the same", 5, 6, 10, 70, false, false, 4.9f,
       65.1f, 9.9f, 70.1f, 1},
      {"a slot starting at 0.05 gets no start handles", 5, 7, 0.05f, 2.05f, false, true, 5, 7.1f, 0.05f, 2.15f, 1},
      {"media starting at 0.1 gets no start handles", 0.1f, 2.1f, 10, 12, false, true, 0.1f, 2.2f, 10, 12.1f, 1},
      {"the exact-fit flag keeps the media", 5, 9, 10, 12, true, true, 4.9f, 9.1f, 9.9f, 12.1f, 1},
      {"media of no length cannot fill a slot", 5, 5, 10, 12, false, false, 4.9f, 7.1f, 9.9f, 12.1f, 1},
      {"a clip of no length at all", 5, 5, 10, 10, false, true, 4.9f, 5.1f, 9.9f, 10.1f, 1},
      {"a slot that is not a number", 5, 7, 10, kNaN, false, false, 4.9f, kNaN, 9.9f, kNaN, 1},
      {"media that is not a number", 5, kNaN, 10, 12, false, false, 4.9f, 7.1f, 9.9f, 12.1f, 1},
  };
  // No media is served: FitClip works on a clip built here, not on host items.
  Serve({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on every case, so each case runs with its own flag whatever the previous one left.
    Style().SetExactFit(c.exactFit);
    destl::SrcClip clip(std::string("shot.avi"), c.mediaIn, c.mediaOut, c.in, c.out);
    EXPECT_EQ(Style().FitClip(clip), c.usable);
    ExpectTimes(clip, c.wantMediaIn, c.wantMediaOut, c.wantIn, c.wantOut);
    EXPECT_FLOAT_EQ(clip.GetSlowMotionFactor(), c.wantFactor);
  }
}

// ---- the video composition

// Four 2.5 s shots of one video, each overlapping the next by 0.5 s.
ScriptedStyle::Script FourShots() {
  // Segments start at 0, 2, 4 and 6 and last 2.5 s, so each overlaps the next from 2 to 2.5, 4 to
  // 4.5 and 6 to 6.5, and the movie ends at 8.5. The chosen media are taken 2.5 s apart from
  // source 0.
  ScriptedStyle::Script script;
  for (int i = 0; i < 4; ++i) {
    script.segments.emplace_back(2.0f * i, 2.5f, -1);
    script.choices.emplace_back(2.5f * i, 2.5f, 0);
  }
  return script;
}

TEST_F(TimelineAssemblyTest, TransitionsGetATrackOfTheirOwnAboveTheClips) {
  struct Case {
    const char* name;
    EffectList cycle;
    std::vector<std::pair<float, float>> wantTransitions;
  };
  // The cycle repeats over the boundaries and a null entry lays no transition there, so {nullptr,
  // nullptr, Fade(1)} yields only the third boundary, 6 to 6.5.
  const Case cases[] = {
      {"no transition: one track with every clip", {}, {}},
      {"a transition at every boundary", {Fade(1)}, {{2, 2.5f}, {4, 4.5f}, {6, 6.5f}}},
      {"a first transition at the last boundary", {nullptr, nullptr, Fade(1)}, {{6, 6.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MediaDescription media;
    media.items = {Video(1, 20)};
    ScriptedStyle::Script script = FourShots();
    script.transitionCycle = c.cycle;
    const destl::TimeLine& timeline = Build(media, script);

    // One video composition whatever the transitions: they go on a second track of the main one.
    ASSERT_EQ(timeline.VideoCompositions().size(), 1u);
    const destl::Composition& main = timeline.VideoCompositions()[0];
    // The main video composition carries no user id, unlike the three audio ones.
    EXPECT_EQ(main.GetUserId(), destl::Composition::kNoUserId);
    EXPECT_EQ(KeysOf(ClipsOf(main)), (std::vector<LONG>{0, 1, 2, 3})) << "every clip, once";
    const auto& tracks = main.GetTracks();
    if (c.wantTransitions.empty()) {
      ASSERT_EQ(tracks.size(), 1u);
      EXPECT_TRUE(tracks[0].GetEffects().empty());
      continue;
    }
    // The clips' track comes first: the layout leaves the transitions on the
    // last track of the pair.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_TRUE(tracks[0].GetEffects().empty());
    std::vector<std::pair<float, float>> spans;
    for (const destl::VideoEffect& transition : tracks[1].GetEffects()) {
      spans.emplace_back(transition.GetStart(), transition.GetStop());
      EXPECT_TRUE(transition.GetParam()->IsTransition());
    }
    EXPECT_EQ(spans, c.wantTransitions) << "over the overlap of the two segments";
  }
}

TEST_F(TimelineAssemblyTest, SegmentEffectsGoOnTheirClipsAndMovieEffectsOnTheComposition) {
  host::MediaDescription media;
  media.items = {Video(1, 20)};
  ScriptedStyle::Script script = FourShots();
  // The candidates alternate with null, so segments 0 and 2 get the level 7 effect and segments 1
  // and 3 none; the movie effect is level 9.
  script.flatCandidates = {Effect(7), nullptr};
  script.globalCandidates = {Effect(9), nullptr};
  script.effects = 1;  // an empty entry over the whole movie
  const destl::TimeLine& timeline = Build(media, script);

  const destl::Composition& main = timeline.VideoCompositions().at(0);
  const std::vector<destl::SrcClip> clips = ClipsOf(main);
  ASSERT_EQ(clips.size(), 4u);
  for (std::size_t j = 0; j < clips.size(); ++j) {
    SCOPED_TRACE(j);
    const auto& effects = clips[j].GetEffects();
    if (j % 2 == 1) {
      EXPECT_TRUE(effects.empty());
      continue;
    }
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(LevelOf(effects[0]), 7);
    // Each segment effect spans its own segment, 2j to 2j + 2.5.
    EXPECT_FLOAT_EQ(effects[0].GetStart(), 2.0f * j);
    EXPECT_FLOAT_EQ(effects[0].GetStop(), 2.0f * j + 2.5f);
  }
  ASSERT_EQ(main.GetEffects().size(), 1u) << "empty entries lay nothing";
  EXPECT_EQ(LevelOf(main.GetEffects()[0]), 9);
  EXPECT_FLOAT_EQ(main.GetEffects()[0].GetStart(), 0.0f);
  // The movie effect spans from 0 to the last segment's end at 8.5.
  EXPECT_FLOAT_EQ(main.GetEffects()[0].GetStop(), 8.5f);
}

TEST_F(TimelineAssemblyTest, PicturesGetBlackSlotsAndShotsTheirMedia) {
  host::MediaDescription media;
  media.items = {Picture(21), Video(22, 20)};
  ScriptedStyle::Script script;
  // Segment 0 (0 to 3) shows the picture item, and segment 1 (3 to 5) shows media 4 to 6 of source
  // 1.
  script.segments = {{0, 3, -1}, {3, 2, -1}};
  ShotRecord picture(0, 0, 0);
  picture.picture = 1;
  picture.itemId = 21;
  ShotRecord shot(4, 2, 1);
  shot.itemId = 22;
  script.choices = {picture, shot};
  const destl::TimeLine& timeline = Build(media, script);

  const std::vector<destl::SrcClip> clips = ClipsOf(timeline.VideoCompositions().at(0));
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(NameOf(clips[0]), "Color");
  EXPECT_EQ(clips[0].GetSourceType(), destl::SrcClip::kPictureSlot);
  EXPECT_EQ(clips[0].GetColor(), 0);
  // The picture's slot: media from 0 for the 3 s segment, at 0 to 3.
  ExpectTimes(clips[0], 0, 3, 0, 3);
  EXPECT_EQ(clips[0].GetUserId(), 21);

  EXPECT_EQ(NameOf(clips[1]), "/media/video22.avi");
  EXPECT_EQ(clips[1].GetSourceType(), destl::SrcClip::kVideoShot);
  // The shot keeps its media range and the segment's span.
  ExpectTimes(clips[1], 4, 6, 3, 5);
  EXPECT_EQ(clips[1].GetUserId(), 22);
  EXPECT_EQ(clips[1].GetOrderingKey(), 1);
}

// ---- the audio compositions

TEST_F(TimelineAssemblyTest, AudioCompositionsInTheirOrderAsTheSoundEffectSwitchSays) {
  struct Case {
    const char* name;
    int setting;  // -1: no value
    std::vector<LONG> wantUserIds;
  };
  // The case without a value is listed first, before the loop writes any value.
  const Case cases[] = {
      {"no setting", -1, {4, 5, 6}},
      {"sound effects disabled", 1, {4, 5}},
      {"any other value leaves them on", 2, {4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setting >= 0) SetSetting("SoundEffectsDisable", static_cast<DWORD>(c.setting));
    host::MediaDescription media;
    media.items = {Video(1, 20)};  // no sound of its own
    const destl::TimeLine& timeline = Build(media, FourShots());
    EXPECT_EQ(UserIdsOf(timeline.AudioCompositions()), c.wantUserIds);
    // With a silent video, the video-sound composition still comes first, but it has no tracks.
    EXPECT_TRUE(timeline.AudioCompositions().at(0).GetTracks().empty()) << "no video with sound";
  }
}

TEST_F(TimelineAssemblyTest, ShotSoundFollowsTheSourceIndexAndIsFitted) {
  host::MediaDescription media;
  host::MediaItem silent = Video(2, 20);
  host::MediaItem sounding = Video(3, 20);
  sounding.hasSync = true;
  media.items = {Picture(1), silent, sounding};  // sources 0, 1, 2
  ScriptedStyle::Script script;
  ShotRecord picture(0, 0, 0);
  picture.picture = 1;
  // Segment index and source index differ: only segments 0, 2 and 4 show the
  // video with sound; the sound of segment 4 would crawl at 100 times.
  script.choices = {{0, 2, 2}, {0, 2, 1}, {3, 2, 2}, picture, {0, 0.02f, 2}};
  // Five 2 s segments from 0 to 10, one per choice in order.
  script.segments = {{0, 2, -1}, {2, 2, -1}, {4, 2, -1}, {6, 2, -1}, {8, 2, -1}};
  const destl::TimeLine& timeline = Build(media, script);

  const destl::Composition& videoSound = timeline.AudioCompositions().at(0);
  EXPECT_EQ(videoSound.GetUserId(), 4);
  const std::vector<destl::SrcClip> sounds = ClipsOf(videoSound);
  // Segment 4 shows the sounding video too but gives no sound clip; keys follow segments, not
  // sources.
  ASSERT_EQ(KeysOf(sounds), (std::vector<LONG>{0, 2}));
  for (const destl::SrcClip& sound : sounds) {
    EXPECT_EQ(sound.GetSourceType(), destl::SrcClip::kShotSound);
    EXPECT_EQ(NameOf(sound), "/media/video3.avi");
  }
  // Segment 0 at 0 to 2 gets no start handle, like the slot starting at 0.05 in the FitClip cases,
  // and 0.1 s at its end.
  ExpectTimes(sounds[0], 0, 2.1f, 0, 2.1f);
  // Segment 2 at 4 to 6 with media 3 to 5 gets 0.1 s handles on both sides of both ranges.
  ExpectTimes(sounds[1], 2.9f, 5.1f, 3.9f, 6.1f);

  const std::vector<destl::SrcClip> clips = ClipsOf(timeline.VideoCompositions().at(0));
  ASSERT_EQ(clips.size(), 5u);
  ExpectTimes(clips[2], 3, 5, 4, 6);  // the shot keeps its times
  // The 0.02 s shot in its 2 s slot keeps its times and a factor of 1.
  ExpectTimes(clips[4], 0, 0.02f, 8, 10);
  EXPECT_EQ(clips[4].GetSlowMotionFactor(), 1.0f);
}

TEST_F(TimelineAssemblyTest, MusicSectionsBecomeClipsOfTheMusicComposition) {
  host::MediaDescription media;
  media.items = {Video(1, 20)};
  // A 60 s song with two sections, whose files name the clips.
  media.music = Song(60, 2);
  media.music->sections[0].file = "/media/first.wav";
  media.music->sections[1].file = "/media/second.wav";
  MusicSectionRecord first;
  // In each pair, first is the music position and second the timeline position: this section plays
  // music 10 to 18 at timeline 0 to 8.
  first.start = {10, 0};
  first.fadeInStart = {10, 0};
  first.fadeInEnd = {11.5f, 1.5f};
  first.fadeOutStart = {16, 6};
  first.fadeOutEnd = {18, 8};
  first.end = {18, 8};
  first.volume = 0.5f;
  first.index = 7;
  first.userId = 3;
  MusicSectionRecord second = first;
  // The second section starts at music 0 and timeline 8, ends at timeline 10, and shares the first
  // section's fade-out times.
  second.start = {0, 8};
  second.fadeInStart = {0.5f, 8.5f};
  second.end = {2, 10};
  second.index = 8;
  MusicSectionRecord unnamed = second;  // the host has no third section
  unnamed.index = 9;
  ScriptedStyle::Script script = FourShots();
  script.musicSections = {first, second, unnamed};
  const destl::TimeLine& timeline = Build(media, script);

  const destl::Composition& music = timeline.AudioCompositions().at(1);
  EXPECT_EQ(music.GetUserId(), 5);
  const std::vector<destl::SrcClip> clips = ClipsOf(music);
  ASSERT_EQ(KeysOf(clips), (std::vector<LONG>{7, 8})) << "a section without a name gives no clip";
  EXPECT_EQ(NameOf(clips[0]), "/media/first.wav");
  EXPECT_EQ(clips[0].GetSourceType(), destl::SrcClip::kMusicSection);
  // Media from 0 for the section's 8 s, at timeline 0 to 8.
  ExpectTimes(clips[0], 0, 8, 0, 8);
  // Fades are counted from music 10: 10, 11.5, 16 and 18 become 0, 1.5, 6 and 8.
  EXPECT_FLOAT_EQ(clips[0].GetFadeInStart(), 0);
  EXPECT_FLOAT_EQ(clips[0].GetFadeInEnd(), 1.5f);
  EXPECT_FLOAT_EQ(clips[0].GetFadeOutStart(), 6);
  EXPECT_FLOAT_EQ(clips[0].GetFadeOutEnd(), 8);
  EXPECT_FLOAT_EQ(clips[0].GetVolume(), 0.5f);
  EXPECT_EQ(clips[0].GetUserId(), 3);

  EXPECT_EQ(NameOf(clips[1]), "/media/second.wav");
  // Two seconds of media at timeline 8 to 10.
  ExpectTimes(clips[1], 0, 2, 8, 10);
  EXPECT_FLOAT_EQ(clips[1].GetFadeInStart(), 0.5f) << "in music time from the section's start";
  EXPECT_FLOAT_EQ(clips[1].GetFadeOutEnd(), 18) << "in music time from the section's start";
  // AddMusicClips sets every music track to full volume.
  for (const destl::Track& track : music.GetTracks()) EXPECT_EQ(track.GetVolume(), 1.0);
}

// ---- the sound effects

constexpr SoundFX::Row kWhoosh[] = {{u"whoosh.wav", 0, 0, 0, 1, 0, -1, 0, 1}};
constexpr SoundFX::Row kChime[] = {{u"chime.wav", 0, 0.1f, 0.1f, -1, 0, 1, 0, 0.5f}};
constexpr SoundFX::Row kSplash[] = {{u"splash.wav", 0.75f, 0, 0, 1.5f, 0, -1, 0, 1}};

// A transform parameter set of the given kind with a sound table under /sfx/, which prefixes the
// sound names the tests read back.
std::shared_ptr<destl::EffectParam> WithSounds(LONG kind, std::span<const SoundFX::Row> rows) {
  auto param = std::make_shared<MPEffectParam>(destl::clsids::kTransformAA478761, kind);
  param->AttachSoundFX(SoundFX::Create(u"/sfx/", 1, rows));
  return param;
}

// Sounding transitions at every boundary, a sounding effect on every other
// segment and one over the whole movie, which ends at 8.5 s.
ScriptedStyle::Script SoundingEffects() {
  ScriptedStyle::Script script = FourShots();
  // Whoosh on each of the three transitions, chime on segments 0 and 2, and splash over the whole
  // movie: six sounds in all.
  script.transitionCycle = {WithSounds(MPEffectParam::kPlainTransition, kWhoosh)};
  script.flatCandidates = {WithSounds(MPEffectParam::kPlainEffect, kChime), nullptr};
  script.globalCandidates = {WithSounds(MPEffectParam::kPlainEffect, kSplash)};
  return script;
}

TEST_F(TimelineAssemblyTest, TheSoundsOfEffectsAndTransitionsArePackedIntoTheSoundEffectComposition) {
  host::MediaDescription media;
  media.items = {Video(1, 20)};
  const destl::TimeLine& timeline = Build(media, SoundingEffects());

  ASSERT_EQ(UserIdsOf(timeline.AudioCompositions()), (std::vector<LONG>{4, 5, 6}));
  const destl::Composition& sounds = timeline.AudioCompositions()[2];
  // Packing puts every clip on a sound-effect track.
  for (const destl::Track& track : sounds.GetTracks()) {
    EXPECT_EQ(track.GetKind(), destl::Track::kSoundEffects);
    const auto& clips = track.GetClips();
    for (std::size_t i = 1; i < clips.size(); ++i)
      EXPECT_LT(clips[i - 1].GetTimelineOut(), clips[i].GetTimelineIn()) << "packed without overlaps";
  }
  const std::vector<destl::SrcClip> clips = ClipsOf(sounds);
  std::vector<std::string> names;
  for (const destl::SrcClip& clip : clips) {
    names.push_back(NameOf(clip));
    EXPECT_EQ(clip.GetSourceType(), destl::SrcClip::kSoundEffect);
  }
  // The transitions' sounds are placed first, so at 4 s the whoosh comes first.
  EXPECT_EQ(names, (std::vector<std::string>{"/sfx/chime.wav", "/sfx/whoosh.wav", "/sfx/whoosh.wav", "/sfx/chime.wav",
                                             "/sfx/whoosh.wav", "/sfx/splash.wav"}));
  ASSERT_EQ(clips.size(), 6u);
  ExpectTimes(clips[0], 0, 1, 0, 1);  // a second of media, from the segment's start
  EXPECT_FLOAT_EQ(clips[0].GetFadeInEnd(), 0.25f) << "a tenth of the 2.5 s segment";
  EXPECT_FLOAT_EQ(clips[0].GetFadeOutStart(), 0.75f);
  EXPECT_FLOAT_EQ(clips[0].GetVolume(), 0.5f);
  ExpectTimes(clips[1], 0, 0.5f, 2, 2.5f);  // over the transition's overlap
  // The second chime, from segment 2's start at 4.
  ExpectTimes(clips[3], 0, 1, 4, 5);
  ExpectTimes(clips[5], 0, 2.125f, 6.375f, 8.5f);  // cut at the movie's end
}

TEST_F(TimelineAssemblyTest, DisabledSoundEffectsPlaceNothing) {
  SetSetting("SoundEffectsDisable", 1);
  host::MediaDescription media;
  media.items = {Video(1, 20)};
  const destl::TimeLine& timeline = Build(media, SoundingEffects());
  // With the switch at 1, only compositions 4 and 5 remain, and neither holds a clip from the
  // sound table.
  EXPECT_EQ(UserIdsOf(timeline.AudioCompositions()), (std::vector<LONG>{4, 5}));
  for (const destl::Composition& composition : timeline.AudioCompositions())
    for (const destl::SrcClip& clip : ClipsOf(composition)) EXPECT_EQ(NameOf(clip).find("/sfx/"), std::string::npos);
}

// ---- no movie

TEST_F(TimelineAssemblyTest, WithoutSegmentsTheTimelineStaysEmpty) {
  host::MediaDescription media;  // no music, no material: the cuts select nothing
  ScriptedStyle::Script script;
  // An average cut length of 0 with no material yields no segments, so the effect candidates have
  // nothing to go on.
  script.averageCutLength = 0;
  script.flatCandidates = {Effect(1)};
  script.globalCandidates = {Effect(2)};
  const destl::TimeLine& timeline = Build(media, script);
  // The style was handed zero segments and left both composition lists empty.
  EXPECT_EQ(Style().handed.segments, 0u);
  EXPECT_TRUE(timeline.VideoCompositions().empty());
  EXPECT_TRUE(timeline.AudioCompositions().empty());

  // The host-facing path writes the empty timeline out; read back, it has no groups.
  ASSERT_EQ(style_->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
            S_OK);
  CComPtr<IAMTimeline> written;
  LONG preview = 0;
  ASSERT_EQ(style_->ProcessZoralTimeLine(App(), &written, &preview), S_OK);
  EXPECT_TRUE(platform::des::ReadTimeline(written).groups.empty());
}

}  // namespace
