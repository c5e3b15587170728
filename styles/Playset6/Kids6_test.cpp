// Kids6: the engine as its setup hook leaves it (tempo, cuts, the one fade and
// the three effects over the whole movie), the overlay animations of its
// compositor hook with their sounds, and whole movies of the example made with
// the style folder the build writes.
#include "styles/Playset6/Kids6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressState.h"
#include "engine/ThisModule.h"
#include "engine/effects/MooSequencer.h"
#include "engine/effects/testing/OverlayStyle.h"
#include "engine/testing/ExampleConstruction.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/module.h"
#include "styles/Playset6/BlurParam.h"
#include "styles/testing/StyleClassTest.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/TransParam.h"

namespace {

namespace moo = testing_support::moo;
using testing_support::OverlayName;
using destl::testing::DoubleValue;
using destl::testing::IntValue;
using destl::testing::TextValue;
using platform::des::Property;
using style_testing::BoundaryCase;

// Kids6 with a host that serves a picture and five minutes of music at 120
// beats a minute (a beat is half a second).
class Kids6Test : public style_testing::StyleClassTest<Kids6> {
 protected:
  void SetUp() override {
    StyleClassTest::SetUp();
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, 120);
    Serve(media);
  }

  // The candidates of the four compositors that lay effects on segments.
  std::size_t SegmentCandidates() const {
    return probe_->Image().Candidates().size() + probe_->Flat().Candidates().size() +
           probe_->Decay().Candidates().size() + probe_->OneOff().Candidates().size();
  }
};

// ---- the setup hook

TEST_F(Kids6Test, SetupKeepsTheTempoAndSetsTheCutsAndShotFactors) {
  ASSERT_EQ(style_->Initialize(), S_OK);
  EXPECT_EQ(probe_->Tempo(), 99.0f) << "the engine's own";

  // (intensity, length factor) on the pattern's beats.
  const float pattern[] = {6.0f, 4.0f, 4.0f, 6.0f, 4.0f};
  const constr::CurvePoint factors[] = {{0.0f, 2.0f}, {0.5f, 1.375f}, {1.0f, 0.75f}};
  ExpectCutLengths(pattern, factors);

  // Shot factors by the intensity where each shot starts.
  const float levels[] = {0.0f, 0.25f, 0.5f, 1.0f};
  const float want[] = {0.25f, 0.375f, 0.5f, 0.5f};
  ExpectShotFactors(levels, want);
}

TEST_F(Kids6Test, EveryBoundaryOfLongEnoughSegmentsTakesTheOneFadeStretched) {
  // Pictures at 120 beats a minute; lengths are the curve's beats times 2.
  const BoundaryCase boundaries[] = {
      {0.0f, 10.0f, 2.0f},   // 4 beats
      {0.5f, 10.0f, 1.75f},  // 3.5 beats
      {1.0f, 10.0f, 1.5f},   // 3 beats
      {1.0f, 1.0f, 0.0f},    // 2 beats: not more than the 2 a fade needs
      {1.0f, 10.0f, 0.0f},   // (after the short one)
      {0.0f, 1.1f, 0.88f},   // 2.2 beats: 4 beats, cut to 0.8 of the shorter segment
  };
  const EffectList transitions = ExpectBoundaries(boundaries, 10.0f);
  const destl::EffectParam* fade = nullptr;
  for (const auto& transition : transitions) {
    if (!transition) continue;
    const auto* param = dynamic_cast<const destl::TransParam*>(transition.get());
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->GetTransKind(), destl::TransParam::kFade);
    if (!fade) fade = param;
    EXPECT_EQ(param, fade) << "one fade for every boundary";
  }
  EXPECT_NE(fade, nullptr);
}

TEST_F(Kids6Test, SetupGivesTheFirstMediaTargetOnly) {
  ASSERT_EQ(style_->Initialize(), S_OK);
  // A first value drawn from [0.8, 1], no target values, nothing else.
  for (const std::vector<float>& target : SectionTargets(20)) {
    ASSERT_EQ(target.size(), 5u);
    EXPECT_EQ((std::vector{target[0], target[1], target[2], target[4]}), (std::vector{-1.0f, -1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(target[3] >= 0.8f && target[3] <= 1.0f) << target[3];
  }
}

TEST_F(Kids6Test, TheWholeMovieIsEnrichedBlurredAndVignettedInThatOrder) {
  for (int initialize = 1; initialize <= 2; ++initialize) {
    SCOPED_TRACE("Initialize " + std::to_string(initialize));
    ASSERT_EQ(style_->Initialize(), S_OK);
    EXPECT_EQ(SegmentCandidates(), 0u) << "no effects of single segments";
    const EffectList& candidates = probe_->Global().Candidates();
    ASSERT_EQ(candidates.size(), 3u) << "made afresh by each Initialize";

    struct Want {
      CLSID clsid;
      std::vector<Property> properties;
    };
    const std::u16string vignette = probe_->StylePath(nullptr) + u"WhiteVignette_10.png";
    const Want want[] = {
        {destl::outside::ImageEffect::kClsid,
         {{u"Copyright", 0, {IntValue(destl::outside::kCopyright)}}, {u"EffectType", 0, {IntValue(10)}}}},
        {destl::outside::Blur::kClsid,
         {{u"Copyright", 0, {IntValue(destl::outside::kCopyright)}},
          {u"BrushLength", 0, {IntValue(5)}},
          {u"BrushInfluence", 0, {IntValue(8)}},
          {u"AnimatedBlur", 0, {IntValue(0)}}}},  // a ray type of 0 is the transform's own
        {destl::outside::PicturePaste::kClsid,
         {{u"Copyright", 0, {IntValue(destl::outside::kCopyright)}},
          {u"Duration", 0, {DoubleValue(1.0)}},
          {u"Progress", 0, {DoubleValue(0.0), DoubleValue(1.0, 10'000'000, true)}},
          {u"SimplePasteOperation", 0, {IntValue(1)}},
          {u"File", 0, {TextValue(vignette)}}}},
    };
    ASSERT_NE(dynamic_cast<const BlurParam*>(candidates[1].get()), nullptr);
    for (std::size_t k = 0; k < std::size(want); ++k) {
      SCOPED_TRACE("candidate " + std::to_string(k));
      ASSERT_NE(candidates[k], nullptr);
      EXPECT_FALSE(candidates[k]->IsTransition());
      CLSID clsid{};
      EXPECT_EQ(Written(*candidates[k], &clsid), want[k].properties);
      EXPECT_EQ(clsid, want[k].clsid);
    }
  }

  // The compositor hook lays them in that order over the whole movie, on no
  // segment (this test's style folder holds no animations); without segments
  // it lays nothing.
  struct Case {
    ShotList segments;
    SpanList spans;
  };
  const Case cases[] = {
      {{ShotRecord(2.0f, 5.0f, 0), ShotRecord(7.0f, 4.0f, 1)}, SpanList(3, {2.0f, 11.0f})},
      {{}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.segments.size()) + " segments");
    ShotList segments = c.segments, media = c.segments;
    EffectList transitions(segments.empty() ? 0 : segments.size() - 1), effects;
    SpanList spans;
    SegmentIndexList indices;
    probe_->SetupCompositors(hosted_->AppInfo(), segments, media, transitions, effects, spans, indices);
    EXPECT_EQ(effects, segments.empty() ? EffectList{} : probe_->Global().Candidates());
    EXPECT_EQ(spans, c.spans);
    EXPECT_EQ(indices, SegmentIndexList(c.spans.size(), -1));
  }
}

// ---- the overlay animations

// Animation "00n" lasts 5 + n / 10 seconds, so that a placement's length names
// it at the speed of 1 that the sequencer's own curves give.
class Kids6OverlayTest : public Kids6Test {
 protected:
  void SetUp() override {
    Kids6Test::SetUp();
    for (int n = 0; n <= 6; ++n)
      moo::Write(folder_.path() / (OverlayName(n) + ".moo"), moo::Minimal(0, Length(n)));
  }

  static double Length(int n) { return 5 + n / 10.0; }
  std::u16string Folder() const { return testing_support::OverlayFolderText(folder_.path()); }

  testing_support::TempDir folder_;
};

TEST_F(Kids6OverlayTest, IntroOutroAndTheMiddleInItsOrderInEveryConstruction) {
  host::MediaDescription media;
  media.music = testmedia::Song(300, 120);
  media.music->intensity = {{0, 0.5f}, {300, 0.5f}};
  host::TestHost host(media);
  const ShotList segments = {ShotRecord(0, 150, -1), ShotRecord(150, 150, -1)};

  std::vector<std::string> first;
  for (const unsigned seed : {3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::srand(seed);
    EffectList effects;
    SpanList spans;
    SegmentIndexList indices;
    {
      MooSequencer sequencer(Folder());
      probe_->ConfigureOverlays(sequencer);
      sequencer.Sequence(host.AppInfo(), segments, effects, spans, indices);
    }
    std::vector<std::string> placed;
    for (std::size_t k = 0; k < effects.size(); ++k) {
      const int n = static_cast<int>(std::lround((spans[k].second - spans[k].first - 5) * 10));
      placed.push_back(OverlayName(n));
      EXPECT_EQ(dynamic_cast<const MPEffectParam&>(*effects[k]).GetClassId(), destl::outside::MooPlayer::kClsid)
          << "no placements";
      EXPECT_EQ(indices[k], -1);
    }
    ASSERT_GT(placed.size(), 2u + 10u) << "the middle list runs round more than once";
    EXPECT_EQ(placed[0], "000") << "the intro";
    EXPECT_EQ(placed[1], "006") << "the outro";
    EXPECT_NEAR(spans[0].first, 0.0f, 1e-4);
    EXPECT_NEAR(spans[1].second, 300.0f, 1e-4);
    for (std::size_t k = 2; k < placed.size(); ++k)
      EXPECT_EQ(placed[k], OverlayName(static_cast<int>(1 + (k - 2) % 5))) << "middle " << k - 2;
    if (first.empty()) first = placed;
    EXPECT_EQ(placed, first) << "no draw changes the order";
  }
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
}

// The sound tables where the values are worked out: starts in 53rds, media
// stops in s.ff, the levels 3 dB above the attenuations.
TEST_F(Kids6OverlayTest, SoundsOfTheAnimationsAreFractionsOfThem) {
  struct Item {
    std::size_t index;
    const char16_t* file;
    double start, end, mediaStop, level;
  };
  struct Case {
    const char* entry;
    std::size_t count;
    std::vector<Item> items;
  };
  const Case cases[] = {
      {"000", 1, {{0, u"bird-tweet1-10.04.mp3", 0, 1, -1, 0.125893}}},                    // -9 dB
      {"001", 1, {{0, u"flower-19.19.mp3", 0, 1, -1, 0.0891251}}},                        // -10.5 dB
      {"002", 3, {{2, u"wind-and-star-6.08.mp3", 0.8, 1, -1, 0.398107}}},                 // -4 dB
      {"003", 4, {{1, u"star-3.21.mp3", 0.1849057, -1, 3.7, 0.141254}}},                  // -8.5 dB
      {"004", 2, {{0, u"sheep-bleat-min-1.18.mp3", 0.3962264, -1, 1.6, 0.501187},          // -3 dB
                  {1, u"sheep-bleat-min-2semi-up-1.15.mp3", 0.6981132, -1, 1.6, 0.446684}}},  // -3.5 dB
      {"005", 1, {{0, u"heart-11.00.mp3", 0.1622642, 20, 11, 0.0707946}}},               // -11.5 dB
  };
  MooSequencer sequencer(Folder());
  probe_->ConfigureOverlays(sequencer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const auto& sound = sequencer.FindEntry(c.entry).sound;
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Folder(), probe_->StylePath(nullptr) + u"sfx/");
    ASSERT_EQ(sound->Items().size(), c.count);
    for (const Item& want : c.items) {
      SCOPED_TRACE("item " + std::to_string(want.index));
      const SoundFX::Item& got = sound->Items()[want.index];
      EXPECT_EQ(got.name, want.file);
      EXPECT_NEAR(got.start, want.start, 1e-6);
      EXPECT_NEAR(got.end, want.end, 1e-6);
      EXPECT_NEAR(got.mediaStop, want.mediaStop, 1e-5);
      EXPECT_EQ(got.mediaStart, 0.0f);
      EXPECT_EQ(got.rateExponent, 0.0f);
      EXPECT_NEAR(got.level, want.level, 1e-6);
    }
  }
  EXPECT_EQ(sequencer.FindEntry("006").sound, nullptr);
}

TEST_F(Kids6OverlayTest, TheHeartbeatPlaysItsElevenSecondsWithinTheLimit) {
  MooSequencer sequencer(Folder());
  probe_->ConfigureOverlays(sequencer);
  const auto& heart = sequencer.FindEntry("005").sound;
  ASSERT_NE(heart, nullptr);
  // Over an animation from 100 s to 110 s it starts 8.6/53 in and would end
  // at 20 lengths: its 11 s of media or the limit end it first.
  const float start = 100 + 10 * 8.6f / 53;
  struct Case {
    float limit;
    float stop;
  };
  for (const Case c : {Case{200, start + 11}, Case{105, 105}}) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    std::vector<destl::SrcClip> clips;
    heart->Place(clips, 100, 110, c.limit);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_NEAR(clips[0].GetTimelineIn(), start, 1e-4);
    EXPECT_NEAR(clips[0].GetTimelineOut(), c.stop, 1e-4);
    EXPECT_NEAR(clips[0].GetMediaOut() - clips[0].GetMediaIn(), c.stop - start, 1e-4);
  }
}

// ---- whole movies

// The example made by a Kids6 that lives in the module the build made, so that
// its style folder is the one written beside that module.
class Kids6MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ProgressState::Module().ResetForTesting();
    module_ = LoadLibraryA(ZORAL_PLAYSET6);
    ASSERT_NE(module_, nullptr);
    scope_.emplace(module_);
  }
  void TearDown() override {
    scope_.reset();
    if (module_) FreeLibrary(module_);
    CoUninitialize();
  }

  std::string Movie(std::u16string& folder) {
    return ConstructExampleXtl<Kids6>([](Kids6&) {}, [&](const Kids6& style) { folder = style.StylePath(nullptr); });
  }

  testing_support::PrivateRegistry registry_;
  HMODULE module_ = nullptr;
  std::optional<ScopedThisModule> scope_;
};

TEST_F(Kids6MovieTest, TheExampleShowsEveryPartOfTheStyleAndNamesFilesOfItsFolder) {
  std::u16string folder;
  const std::string xtl = Movie(folder);
  ASSERT_FALSE(xtl.empty());
  const std::string path = platform::WideToUtf8(folder);
  for (const std::string& part : {
           std::string(R"(clsid="{16B280C5-EE70-11D1-9066-00C04FD9189D}")"),  // the fade
           std::string(R"(clsid="{AA478751-468A-41AB-9D97-263B6580FE8C}")"),  // the image effect
           std::string(R"(<param name="EffectType" value="10"/>)"),
           std::string(R"(clsid="{480C8E9E-3EB1-4EFE-A701-E0418D0BDB42}")"),  // the blur
           std::string(R"(<param name="BrushLength" value="5"/>)"),
           std::string(R"(<param name="BrushInfluence" value="8"/>)"),
           std::string(R"(clsid="{A931ABFB-473B-43B0-9EC4-69EB26B230F6}")"),  // the vignette
           R"(<param name="File" value=")" + path + R"(WhiteVignette_10.png"/>)",
           std::string(R"(<param name="MooFile" value="000.moo"/>)"),
           std::string(R"(<param name="MooFile" value="006.moo"/>)"),
           path + "sfx/bird-tweet1-10.04.mp3",
       })
    EXPECT_NE(xtl.find(part), std::string::npos) << part;
  EXPECT_EQ(xtl.find("RayType"), std::string::npos) << "a ray type of 0 is left to the transform";

  // What the movie names in the folder is there.
  for (const char16_t* file : {u"WhiteVignette_10.png", u"000.moo", u"006.moo", u"sfx/bird-tweet1-10.04.mp3"}) {
    const std::string name = platform::WideToUtf8(folder + file);
    EXPECT_NE(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES) << name;
  }
}

TEST_F(Kids6MovieTest, TheSameExampleGivesTheSameMovie) {
  // The media selector draws its seeds at Initialize, before the
  // construction seeds the generator: each movie starts from one state.
  std::u16string folder;
  std::srand(1);
  const std::string first = Movie(folder);
  ASSERT_FALSE(first.empty());
  std::srand(1);
  EXPECT_EQ(Movie(folder), first);
}

}  // namespace
