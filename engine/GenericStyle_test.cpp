// The construction driver through IZRStyle, with a style whose selection steps
// are scripted: the length rules, the passes, the make status and the order in
// which the host is called.
#include "engine/GenericStyle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/testing/DriverFixture.h"
#include "timeline/testing/LevelParam.h"

namespace {

using Steps = std::vector<std::string>;

// The names of the calls the host recorded, from the first call named `first` on.
std::vector<std::string> CallsFrom(const host::HostMonitor& monitor, const std::string& first) {
  // Skips every record until the first one whose call equals `first`, then keeps that record and
  // all later ones whatever their names. The arguments follow the call name after one space. The
  // result is empty if `first` was never recorded.
  std::vector<std::string> names;
  for (const auto& record : monitor.Calls()) {
    // The filter applies only while `names` is still empty, so once the first match is taken no
    // later call is dropped.
    if (names.empty() && record.call != first) continue;
    names.push_back(record.args.empty() ? record.call : record.call + " " + record.args);
  }
  return names;
}

// Adds nothing to DriverTest; the tests below rely on its Serve, Construct, Style, Monitor, App
// and MakeStatus helpers.
class GenericStyleTest : public DriverTest {};

// ---- lengths

TEST_F(GenericStyleTest, LengthsFromMaterialMusicAndFlags) {
  using namespace zr_flags;
  // Each case gives the material, the music, the flags and the user's length, and expects the
  // three bounds the style reports and the length the music data is set to. In the table, video
  // counts half its seconds and each usable picture counts one average cut: 10 s of video with 3
  // pictures at 2 s a cut gives 10/2 + 3×2 = 11.
  struct Case {
    const char* name;
    float video;            // seconds of one video item; 0: none
    int pictures;           // usable pictures
    int excludedPictures;   // pictures with exclusions
    float music;            // 0: no music
    DWORD flags;
    std::optional<float> userLength;
    float averageCut;
    float wantMin, wantMax, wantDefault;
    float wantTarget;  // the length the music data is told
  };
  // With 200 s of video (100 s of material) and 90 s of music, the maximum is 90. A user length of
  // 45 with kUserDuration passes through unchanged, 120 is cut to 90, and 2 is raised to the
  // minimum of 5.
  const Case cases[] = {
      {"the material caps the maximum", 40, 0, 0, 90, 0, {}, 2, 5, 20, 20, 20},
      {"the music caps the maximum", 100, 0, 0, 30, 0, {}, 2, 5, 30, 30, 30},
      {"0x200 lifts the material's cap and makes the music the default", 40, 0, 0, 90, kNoMaterialCap, {}, 2,
       5, 90, 90, 90},
      {"0x100 lifts the music's cap", 40, 0, 0, 90, kNoMaterialCap | kPrepareSections100, {}, 2, 5, 59999, 90, 90},
      {"0x100 alone leaves the material's cap", 40, 0, 0, 90, kPrepareSections100, {}, 2, 5, 20, 20, 20},
      {"0x2 makes the music the default, within the maximum", 40, 0, 0, 90, kUserDuration, {}, 2, 5, 20, 20, 20},
      {"0x2 with the user's length", 200, 0, 0, 90, kUserDuration, 45, 2, 5, 90, 90, 45},
      {"the user's length is bounded above", 200, 0, 0, 90, kUserDuration, 120, 2, 5, 90, 90, 90},
      {"the user's length is bounded below", 200, 0, 0, 90, kUserDuration, 2, 2, 5, 90, 90, 5},
      {"without 0x2 the user's length is not used", 200, 0, 0, 90, 0, 45, 2, 5, 90, 90, 90},
      {"pictures count one cut each, excluded ones none", 0, 2, 1, 0, 0, {}, 4, 5, 8, 8, 8},
      {"pictures and video together", 10, 3, 0, 0, 0, {}, 2, 5, 11, 11, 11},
      {"too little material: the bounds meet at the minimum", 4, 0, 0, 0, 0, {}, 2, 5, 5, 5, 5},
      {"no music: 0x200 leaves no cap and the material is the default", 40, 0, 0, 0, kNoMaterialCap, {}, 2, 5,
       59999, 20, 20},
      {"no material at all", 0, 0, 0, 30, 0, {}, 2, 5, 5, 5, 5},
  };
  // Every case serves a new media description and script, so nothing carries over from the
  // previous case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MediaDescription media;
    media.preferences.flags = c.flags;
    media.preferences.duration = c.userLength;
    if (c.video > 0) media.items.push_back(Video(1, c.video));
    // The extra pictures past `c.pictures` are made with the exclusion argument set, so they count
    // nothing toward the material.
    for (int i = 0; i < c.pictures + c.excludedPictures; ++i) media.items.push_back(Picture(100 + i, i >= c.pictures));
    if (c.music > 0) media.music = Song(c.music);
    ScriptedStyle::Script script;
    script.averageCutLength = c.averageCut;
    Serve(media, script);

    // The durations are only checked after UpdateStyleData has computed them.
    ASSERT_EQ(style_->UpdateStyleData(App()), S_OK);
    float minimum = 0, maximum = 0, length = 0;
    ASSERT_EQ(style_->GetDurations(&minimum, &maximum, &length), S_OK);
    EXPECT_FLOAT_EQ(minimum, c.wantMin);
    EXPECT_FLOAT_EQ(maximum, c.wantMax);
    EXPECT_FLOAT_EQ(length, c.wantDefault);

    // The music length is read after construction to see the target the style handed to the music
    // data, which can differ from the default, as in the user-length cases.
    ASSERT_EQ(style_->ConstructZoral(App(), nullptr), S_OK);
    EXPECT_FLOAT_EQ(Style().MusicLength(), c.wantTarget) << "the music plays as long as it was told";
  }
}

// 40 s of video caps the maximum at 20 until kNoMaterialCap is set; with the flag and 90 s of
// music the maximum becomes 90.
TEST_F(GenericStyleTest, LengthsReadTheFlagsAfresh) {
  // The host's flags change between two refreshes; the second refresh follows them.
  host::MediaDescription media;
  media.items.push_back(Video(1, 40));
  media.music = Song(90);
  Serve(media);
  ASSERT_EQ(style_->UpdateStyleData(App()), S_OK);
  float maximum = 0;
  // Null is passed for the outputs this test does not check.
  style_->GetDurations(nullptr, &maximum, nullptr);
  EXPECT_FLOAT_EQ(maximum, 20);

  // A second style over a host whose flags lift the material's cap. The style's
  // own read of the flags fails and leaves them at 0, so only the length
  // rules' fresh read sees the flag.
  media.preferences.flags = zr_flags::kNoMaterialCap;
  Serve(media);
  // Only the next GetUserFlags call fails; later reads of the flags succeed.
  platform::fault::FailNext("IZRUserPrefs::GetUserFlags", E_FAIL);
  // The refresh still returns S_OK even though the style's own read of the flags failed.
  ASSERT_EQ(style_->UpdateStyleData(App()), S_OK);
  style_->GetDurations(nullptr, &maximum, nullptr);
  EXPECT_FLOAT_EQ(maximum, 90);
}

// ---- passes

TEST_F(GenericStyleTest, PassesRoundUpOnlyBeyondTwoHundredthsOverTheMaterial) {
  struct Case {
    float music;  // the material is 20 s (40 s of video)
    bool repeated;
  };
  // The material is 20 s. 20.2 s is 1% over and stays one pass; 20.6 s is 3% over and needs a
  // second pass. 19 s is under the material, and 40.2 s is 0.5% over two full passes, which still
  // counts as a repeat.
  for (auto c : {Case{20.2f, false}, Case{20.6f, true}, Case{19.0f, false}, Case{40.2f, true}}) {
    host::MediaDescription media;
    media.preferences.flags = zr_flags::kNoMaterialCap;  // the music is the movie's length
    media.items.push_back(Video(1, 40));
    media.music = Song(c.music);
    Serve(media);
    ASSERT_EQ(Construct(), S_OK);
    ASSERT_FLOAT_EQ(Style().MaterialLength(), 20.0f);
    ASSERT_FLOAT_EQ(Style().MusicLength(), c.music);
    EXPECT_EQ((MakeStatus() & ZR_MAKE_HAD2REPEAT) != 0, c.repeated) << c.music;
  }
}

// PassesFor is called directly, without a fixture. A zero or NaN on either side gives one pass.
// 1e30 / 1e-3 is far past the int32 range and saturates at its maximum instead of wrapping.
TEST(GenericStylePasses, OddLengthsGiveADefinedCount) {
  struct Case {
    float music, material;
    std::int32_t passes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (auto c : {Case{20.2f, 20, 1}, Case{20.6f, 20, 2}, Case{0, 20, 1}, Case{30, 0, 1}, Case{30, nan, 1},
                 Case{nan, 20, 1}, Case{1e30f, 1e-3f, std::numeric_limits<std::int32_t>::max()}})
    EXPECT_EQ(style::GenericStyle::PassesFor(c.music, c.material), c.passes) << c.music << " / " << c.material;
}

// With no video or pictures the material is 0. The ratio against the music then gives one pass, so
// no repeat bit is set.
TEST_F(GenericStyleTest, NoMaterialMeansOnePass) {
  host::MediaDescription media;
  media.preferences.flags = zr_flags::kNoMaterialCap;
  media.music = Song(30);
  Serve(media);
  ASSERT_EQ(Construct(), S_OK);
  EXPECT_EQ(Style().MaterialLength(), 0.0f);
  EXPECT_EQ(Style().MusicLength(), 30.0f);
  EXPECT_EQ(MakeStatus(), 0u);
}

// ---- make status

TEST_F(GenericStyleTest, MakeStatusBits) {
  // Each case builds media and a scripted choice of shots, then expects the exact set of ZR_MAKE_
  // bits after construction.
  struct Case {
    const char* name;
    DWORD flags;
    std::vector<host::MediaItem> items;
    int musicSections;  // 0: no music
    float musicSeconds;
    ShotList choices;  // the media chosen, by source index and times in the source
    DWORD want;
  };
  const DWORD musicLength = zr_flags::kNoMaterialCap;  // the music is the movie's length
  const host::TimeRange highlight{4, 6};
  const std::vector<host::MediaItem> threePictures = {Picture(1), Picture(2), Picture(3)};
  // A ShotList entry reads {start, length, source index}. {0, 2, 1} is two seconds from 0 s of the
  // item at index 1, so with the three pictures every index appears once.
  const ShotList allThree = {{0, 2, 0}, {0, 2, 1}, {0, 2, 2}};
  // For the highlight at 4–6 s: {3, 4, 0} spans 3–7 and contains it, and {4, 2, 0} spans exactly
  // 4–6. {5, 4, 0} starts at 5 and cuts it off. {3, 4} together with {2, 8} covers it twice, which
  // is also reported as ZR_MAKE_NOT_ALL_HL.
  const Case cases[] = {
      {"every picture used once", 0, threePictures, 0, 0, allThree, 0},
      {"a picture not used", 0, threePictures, 0, 0, {{0, 2, 0}, {0, 2, 1}, {0, 2, 1}}, ZR_MAKE_NOT_ALL_IMAGES},
      // Three pictures of 2 s make 6 s of material; 15 s of music need three passes.
      {"each pass counts the pictures again", musicLength, threePictures, 1, 15, allThree, ZR_MAKE_HAD2REPEAT},
      {"a picture not used in three passes", musicLength, threePictures, 1, 15, {{0, 2, 0}, {0, 2, 1}},
       ZR_MAKE_HAD2REPEAT | ZR_MAKE_NOT_ALL_IMAGES},
      {"a highlight inside a chosen range", 0, {Video(1, 20, {highlight})}, 0, 0, {{3, 4, 0}}, 0},
      {"a highlight at the edges of a chosen range", 0, {Video(1, 20, {highlight})}, 0, 0, {{4, 2, 0}}, 0},
      {"a highlight cut off", 0, {Video(1, 20, {highlight})}, 0, 0, {{5, 4, 0}}, ZR_MAKE_NOT_ALL_HL},
      {"a highlight enclosed by two ranges counts twice", 0, {Video(1, 20, {highlight})}, 0, 0,
       {{3, 4, 0}, {2, 8, 0}}, ZR_MAKE_NOT_ALL_HL},
      {"a range of another item covers a highlight", 0, {Video(1, 20, {highlight}), Video(2, 20)}, 0, 0,
       {{3, 4, 1}}, 0},
      {"more music sections than songs", 0, {}, 2, 30, {}, ZR_MAKE_HAD2REPEATMUSIC},
      {"as many sections as songs", 0, {}, 1, 30, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::MediaDescription media;
    media.preferences.flags = c.flags;
    media.items = c.items;
    if (c.musicSections > 0) media.music = Song(c.musicSeconds, c.musicSections);
    ScriptedStyle::Script script;
    script.choices = c.choices;
    Serve(media, script);
    ASSERT_EQ(Construct(), S_OK);
    EXPECT_EQ(MakeStatus(), c.want);
  }
}

// The script asks for 3 effects and 4 transitions; the statistics must reflect the construction
// just run.
TEST_F(GenericStyleTest, MakeStatCountsTheEffectsAndTransitionsOfTheLastConstruction) {
  host::MediaDescription media;
  media.items.push_back(Video(1, 40));
  ScriptedStyle::Script script;
  script.effects = 3;
  script.transitions = 4;
  Serve(media, script);
  ASSERT_EQ(Construct(), S_OK);
  // The query fails, giving a null pointer, if the style does not expose IZRMakeStat.
  CComQIPtr<IZRMakeStat> stat(style_);
  ASSERT_NE(stat.p, nullptr);
  double value = -1;
  // Index 1 is the effect count and index 2 the transition count; each call returns E_FAIL but
  // still writes the value.
  EXPECT_EQ(stat->GetMakeStat(1, &value, nullptr), E_FAIL);  // E_FAIL with the value written
  EXPECT_EQ(value, 3.0);
  EXPECT_EQ(stat->GetMakeStat(2, &value, nullptr), E_FAIL);
  EXPECT_EQ(value, 4.0);
}

// ---- the chain

TEST_F(GenericStyleTest, StepsRunInTheirOrderAndTheAssemblyGetsEveryList) {
  // With ten segments the chain expects one fewer Partition call and one fewer transition than
  // segments.
  host::MediaDescription media;
  media.items.push_back(Video(1, 40));  // 20 s of material: ten cuts of 2 s
  ScriptedStyle::Script script;
  script.effects = 2;
  Serve(media, script);
  // The step log is cleared after Serve so that only the steps of this construction are compared.
  Style().steps.clear();
  ASSERT_EQ(Construct(), S_OK);

  // ComputeDurations runs twice before the selection steps; the three assembly steps come after
  // all the Partition calls.
  Steps want = {"ComputeDurations", "ComputeDurations", "SelectCutPoints", "SelectMedia"};
  want.insert(want.end(), 9, "Partition");
  want.insert(want.end(), {"SelectTransitions", "SetupCompositors", "BuildTimeline"});
  EXPECT_EQ(Style().steps, want);
  const ScriptedStyle::Handed& handed = Style().handed;
  EXPECT_EQ(handed.segments, 10u);
  EXPECT_EQ(handed.media, 10u);
  EXPECT_EQ(handed.transitions, 9u);
  EXPECT_EQ(handed.effects, 2u);
  EXPECT_EQ(handed.effectSpans, 2u);
  EXPECT_EQ(handed.effectSegments, 2u);
  EXPECT_EQ(handed.musicSections, 0u) << "no music, no sections";
}

// kUserShuffle with a level of 0.8 overrides the style's 0.25 once UpdateStyleData runs.
TEST_F(GenericStyleTest, InitializeStartsOverWithFreshObjectsAndTheSetupHook) {
  host::MediaDescription media;
  media.preferences.flags = zr_flags::kUserShuffle;
  media.preferences.shuffle = 0.8;
  Serve(media);
  Style().SetStyleShuffleLevel(0.25);
  ASSERT_EQ(style_->UpdateStyleData(App()), S_OK);
  EXPECT_FLOAT_EQ(Style().MediaSelectorShuffleLevel(), 0.8f) << "the user's level";

  Style().steps.clear();
  // Initialize runs only the SetupStyle hook, and the selector it creates carries the style's own
  // level again.
  ASSERT_EQ(style_->Initialize(), S_OK);
  EXPECT_EQ(Style().steps, Steps{"SetupStyle"});
  EXPECT_FLOAT_EQ(Style().MediaSelectorShuffleLevel(), 0.25f) << "a new selector with the style's level";
}

TEST_F(GenericStyleTest, ShuffleLevelsAreClampedToZeroToOne) {
  struct Case {
    double level;
    float want;
  };
  // Out-of-range levels are clamped to 0 or 1, and NaN becomes 0. The style's level and the
  // selector's level must agree.
  for (auto c : {Case{-0.5, 0}, Case{0.3, 0.3f}, Case{1.7, 1}, Case{NAN, 0}}) {
    Serve({});
    Style().SetStyleShuffleLevel(c.level);
    ASSERT_EQ(style_->Initialize(), S_OK);
    EXPECT_FLOAT_EQ(Style().ShuffleLevel(), c.want) << c.level;
    EXPECT_FLOAT_EQ(Style().MediaSelectorShuffleLevel(), c.want) << c.level;
  }
}

TEST_F(GenericStyleTest, APictureClipCarriesThePictureEffect) {
  // The flat compositor stands in for the picture compositor: it lays the
  // effect over the picture's segment.
  host::MediaDescription media;
  media.items = {Picture(7), Video(8, 20)};
  ScriptedStyle::Script script;
  // Two scripted segments, 0–3 s and 3–5 s. Only the first gets a flat candidate, a level-5
  // effect; the second gets null.
  script.segments = {{0, 3, -1}, {3, 2, -1}};
  script.flatCandidates = {std::make_shared<destl::testing::LevelParam>(u"", false, 5), nullptr};
  Serve(media, script);
  ASSERT_EQ(Construct(), S_OK);

  // The first clip of the first track of the first video composition is the picture's clip.
  const destl::Composition& main = Style().built->VideoCompositions().at(0);
  const destl::SrcClip& picture = main.GetTracks().at(0).GetClips().at(0);
  EXPECT_EQ(picture.GetSourceType(), destl::SrcClip::kPictureSlot);
  ASSERT_EQ(picture.GetEffects().size(), 1u);
  const auto* effect = dynamic_cast<const destl::testing::LevelParam*>(picture.GetEffects()[0].GetParam());
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->Level(), 5);
  // The effect spans the picture's whole segment, 0 to 3 s.
  EXPECT_FLOAT_EQ(picture.GetEffects()[0].GetStart(), 0.0f);
  EXPECT_FLOAT_EQ(picture.GetEffects()[0].GetStop(), 3.0f);
}

// ---- the host's calls

TEST_F(GenericStyleTest, WithoutMusicTheMusicGetsTheStylesTempo) {
  host::MediaDescription media;
  // 20 s of video counts 10 s and the picture one 2 s cut, so the material is 12 s and the music
  // is never repeated.
  media.items = {Video(1, 20, {{1, 2}}), Picture(2)};  // 12 s of material: one pass
  ScriptedStyle::Script script;
  script.tempo = 110;
  Serve(media, script);
  Monitor().StartRecording();
  ASSERT_EQ(Construct(), S_OK);
  Monitor().StopRecording();

  // The music data is given the style's tempo of 110 right after Prepare. It is asked for its
  // duration before the scripted selection queries each item.
  const std::vector<std::string> want = {
      "IVideoData::Prepare",
      "IMusicData::SetTempo 110",
      // the scripted cut points and media
      "IMusicData::GetDuration",
      "IVideoData::GetItemCount",
      "IVideoData::SelectItem 0",
      "IVideoData::IsVideoItem 0",
      "IVideoData::GetItemId",
      "IVideoData::SelectItem 1",
      "IVideoData::IsVideoItem 1",
      "IVideoData::GetItemId",
      // the make status
      "IVideoData::GetItemCount",
      "IVideoData::GetPictureCount",
      "IVideoData::SelectItem 0",
      "IVideoData::IsVideoItem 0",
      "IVideoData::GetHighlightCount",
      "IVideoData::GetHighlights",
      "IVideoData::GetRangeCount",
      "IVideoData::GetRanges",
      "IVideoData::SelectItem 1",
      "IVideoData::IsVideoItem 1",
      "IZRAppInfo::QueryInterface IZRSourceList",
      "IZRSourceList::GetSourceCount 4",
  };
  // The timeline assembly's calls follow (TimelineAssembly_test.cpp).
  std::vector<std::string> calls = CallsFrom(Monitor(), "IVideoData::Prepare");
  // Only the leading calls are compared; the calls the assembly makes later are cut off. If fewer
  // calls were recorded, the sizes differ and the check fails.
  calls.resize(std::min(calls.size(), want.size()));
  EXPECT_EQ(calls, want);
}

TEST_F(GenericStyleTest, WithMusicTheSectionsArePreparedAsTheFlagsAsk) {
  using namespace zr_flags;
  struct Case {
    DWORD flags;
    std::vector<std::string> want;
  };
  // Only the section preparations whose flags are set are called, always in the order 100, 20, 10,
  // and before the music's duration is read.
  const Case cases[] = {
      {kHasMusic | kPrepareSections10 | kPrepareSections20 | kPrepareSections100,
       {"IVideoData::Prepare", "IMusicData::PrepareSections100", "IMusicData::PrepareSections20",
        "IMusicData::PrepareSections10", "IMusicData::GetDuration"}},
      {kHasMusic | kPrepareSections20, {"IVideoData::Prepare", "IMusicData::PrepareSections20", "IMusicData::GetDuration"}},
      {kHasMusic, {"IVideoData::Prepare", "IMusicData::GetDuration"}},
  };
  for (const Case& c : cases) {
    host::MediaDescription media;
    media.preferences.flags = c.flags;
    media.music = Song(30);
    Serve(media);
    Monitor().StartRecording();
    EXPECT_EQ(Construct(), S_OK);
    Monitor().StopRecording();
    std::vector<std::string> calls = CallsFrom(Monitor(), "IVideoData::Prepare");
    calls.resize(std::min(calls.size(), c.want.size()));
    EXPECT_EQ(calls, c.want) << c.flags;
  }
}

}  // namespace
