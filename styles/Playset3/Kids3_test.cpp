// Kids3: the engine as its setup hook leaves it, the twenty transitions and
// the order their random draws fall in, its two wipes and their swishes, and
// the overlay animations of its compositor hook. The transitions are read back
// the way a construction meets them: the transition selector hands them out in
// turn at boundaries that all take one.
#include "styles/Playset3/Kids3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/MooSequencer.h"
#include "platform/win32/codepage.h"
#include "styles/testing/StyleClassTest.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/TransParam.h"

namespace {

namespace moo = testing_support::moo;
using destl::outside::MooPlayer;
using destl::outside::PlacementWrapper;
using destl::outside::SmpteWipe;
using destl::testing::FindProperty;
using platform::des::Property;
using style_testing::BoundaryCase;
using style_testing::kMediaSelectorDraws;

// One transition as it is written: the fade, or a wipe through a pattern
// (mask number and repeats) or a picture mask (its file in the style folder),
// with its border colour and the swish it carries.
struct Described {
  bool fade = false;
  LONG mask = 0;
  std::string picture;
  LONG replicateX = 0;  // 0: not written
  LONG replicateY = 0;
  LONG colour = -1;  // -1: not written
  std::string sound;

  bool operator==(const Described&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Described& d) {
  if (d.fade) return out << "fade";
  if (!d.picture.empty()) out << d.picture;
  else out << "mask " << d.mask << " " << d.replicateX << "x" << d.replicateY;
  return out << " colour " << std::hex << d.colour << std::dec << " + " << d.sound;
}

// ---- the transitions as the style's text lays them out

constexpr LONG kPalette[] = {0xFF4F4F, 0xFCB226, 0x352DAF, 0xFFF321, 0x24B747,
                             0xFA8A10, 0xB1BBFF, 0xF771B9, 0xFDD4FF, 0xFFF954};
const std::string kSwishes[] = {"color-wipe-transit1-1.21.mp3", "color-wipe-transit2-1.07.mp3",
                                "color-wipe-transit3-1.10.mp3"};

// The twenty transitions drawn from the generator as Initialize leaves it to
// the setup hook after seeding with `seed`: one statement per draw, in the
// order the recipe gives them.
std::vector<Described> Expected(unsigned seed) {
  std::srand(seed);
  for (int i = 0; i < kMediaSelectorDraws; ++i) std::rand();
  const int recipe[] = {0, 0, 1, 3, 4};
  std::vector<Described> list;
  for (int i = 0; i < 20; ++i) {
    const int kind = recipe[std::rand() % 5];
    Described d;
    if (kind == 0) {
      d.fade = true;
      list.push_back(d);
      continue;
    }
    if (kind == 4) {
      d.picture = "edgegrad" + std::to_string(std::rand() % 3 + 1) + ".jpg";
      d.colour = kPalette[std::rand() % 10];
    } else {
      d.replicateX = d.replicateY = (std::rand() & 1) + 1;
      d.colour = kPalette[std::rand() % 10];
      const int choice = std::rand() & 1;
      d.mask = kind == 1 ? (choice ? 102 : 48) : (choice ? 263 : 264);
    }
    d.sound = kSwishes[std::rand() % 3];
    list.push_back(d);
  }
  return list;
}

// ---- fixture

// A Kids3 on the test host, with an editing timeline to write its parameter
// sets into.
class Kids3Test : public style_testing::StyleClassTest<Kids3> {
 protected:
  // Also checks what every wipe writes alike: the wipe's class, its border
  // and, for a picture mask, the mask's place in the style folder.
  Described Describe(const destl::EffectParam& param) {
    Described d;
    if (const auto* trans = dynamic_cast<const destl::TransParam*>(&param)) {
      EXPECT_EQ(trans->GetTransKind(), destl::TransParam::kFade);
      d.fade = true;
      return d;
    }
    CLSID clsid{};
    const std::vector<Property> properties = Written(param, &clsid);
    EXPECT_EQ(clsid, SmpteWipe::kClsid);
    const auto integer = [&](std::u16string_view name, LONG otherwise) {
      const Property* p = FindProperty(properties, name);
      return p ? static_cast<LONG>(p->values.at(0).integer) : otherwise;
    };
    EXPECT_EQ(integer(SmpteWipe::kBorderWidth, 0), 5);
    EXPECT_EQ(integer(SmpteWipe::kBorderSoftness, 0), 15);
    d.mask = integer(SmpteWipe::kMaskNum, 0);
    d.replicateX = integer(SmpteWipe::kReplicateX, 0);
    d.replicateY = integer(SmpteWipe::kReplicateY, 0);
    d.colour = integer(SmpteWipe::kBorderColor, -1);
    if (const Property* name = FindProperty(properties, SmpteWipe::kMaskName)) {
      const std::u16string& path = name->values.at(0).text;
      const std::u16string folder = probe_->StylePath(nullptr);
      EXPECT_TRUE(path.starts_with(folder)) << platform::WideToUtf8(path);
      d.picture = platform::WideToUtf8(path.substr(std::min(folder.size(), path.size())));
    }
    const auto* mp = dynamic_cast<const MPEffectParam*>(&param);
    if (mp && mp->GetSoundFX() && mp->GetSoundFX()->Items().size() == 1)
      d.sound = platform::WideToUtf8(mp->GetSoundFX()->Items()[0].name);
    return d;
  }

  std::vector<Described> ListAfterInitialize(unsigned seed) {
    InitializeFrom(seed);
    std::vector<Described> all;
    for (const auto& t : RegisteredTransitions(20)) {
      EXPECT_NE(t, nullptr);
      if (t) all.push_back(Describe(*t));
    }
    return all;
  }
};

// ---- the setup hook

TEST_F(Kids3Test, SetupGivesTheEngineItsTempoCutsAndCurves) {
  InitializeFrom(5);
  EXPECT_EQ(probe_->Tempo(), 110.0f);

  const float pattern[] = {3.0f, 1.0f, 1.5f, 2.0f, 1.5f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f};
  // (intensity, length factor): shorter cuts than Kids2's for loud music.
  const constr::CurvePoint factors[] = {{0.0f, 3.0f}, {0.2f, 2.25f}, {0.5f, 1.25f}, {0.8f, 0.825f}, {1.0f, 0.65f}};
  ExpectCutLengths(pattern, factors);

  // Shot factors by the intensity where each shot starts: up to 1, then down
  // to 0.2 for loud music.
  const float levels[] = {0.0f, 0.2f, 0.4f, 0.55f, 0.725f, 0.9f, 1.0f};
  const float want[] = {0.3f, 0.65f, 1.0f, 1.0f, 0.6f, 0.2f, 0.2f};
  ExpectShotFactors(levels, want);
}

TEST_F(Kids3Test, SetupGivesHalfLengthTransitionsToCalmMusicAndCutsToLoud) {
  // Half the length curve's beats, at 120 beats a minute.
  const BoundaryCase boundaries[] = {
      {0.0f, 4.0f, 0.5f},    // 2 beats, halved
      {0.2f, 4.0f, 0.375f},  // 1.5 beats
      {0.39f, 4.0f, 0.25625f},
      {0.4f, 4.0f, 0.0f},  // "CUT" from 0.4 on
      {1.0f, 4.0f, 0.0f},
      {0.0f, 0.04f, 0.0f},  // 0.08 beats: not more than the 0.1 beats a transition needs
      {0.0f, 4.0f, 0.0f},   // (after the short one)
      {0.0f, 0.1f, 0.08f},  // 0.2 beats: 0.8 of the shorter segment
  };
  ExpectBoundaries(boundaries);
}

TEST_F(Kids3Test, SetupGivesTheMediaTargetsAndNoCompositorCandidate) {
  InitializeFrom(5);
  // The second target value, a quality range from 0.8 to 1, nothing else.
  for (const std::vector<float>& target : SectionTargets(20)) {
    ASSERT_EQ(target.size(), 5u);
    EXPECT_EQ((std::vector{target[0], target[1], target[2], target[4]}), (std::vector{-1.0f, 1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(target[3] >= 0.8f && target[3] <= 1.0f) << target[3];
  }
  EXPECT_TRUE(probe_->Flat().Candidates().empty());
}

// ---- the transition list

TEST_F(Kids3Test, TwentyTransitionsDrawnInTheirOrder) {
  for (const unsigned seed : {0u, 1u, 42u, 1234u, 65534u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Described> list = ListAfterInitialize(seed);
    ASSERT_EQ(list.size(), 20u);
    const std::vector<Described> expected = Expected(seed);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], expected[i]) << "transition " << i;
  }
}

TEST_F(Kids3Test, WipesRepeatEvenlyAlwaysWriteTheirColourAndCarryASwish) {
  std::map<std::string, int> kinds;
  std::set<std::string> pictures;
  for (unsigned seed = 100; seed < 110; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    InitializeFrom(seed);
    const EffectList list = RegisteredTransitions(20);
    ASSERT_EQ(list.size(), 20u);
    std::set<const destl::EffectParam*> fades, wipes;
    for (const auto& transition : list) {
      const Described d = Describe(*transition);
      if (d.fade) {
        fades.insert(transition.get());
        ++kinds["fade"];
        continue;
      }
      EXPECT_TRUE(wipes.insert(transition.get()).second) << "every wipe is its own object";
      EXPECT_NE(std::find(std::begin(kPalette), std::end(kPalette), d.colour), std::end(kPalette)) << d;
      EXPECT_NE(std::find(std::begin(kSwishes), std::end(kSwishes), d.sound), std::end(kSwishes)) << d;
      if (!d.picture.empty()) {
        pictures.insert(d.picture);
        EXPECT_EQ(d.mask, 0) << d;
        EXPECT_EQ(d.replicateX, 0) << "a picture mask is not repeated";
        ++kinds["picture"];
        continue;
      }
      EXPECT_TRUE(d.replicateX == d.replicateY && (d.replicateX == 1 || d.replicateX == 2)) << d;
      ++kinds[d.mask == 48 || d.mask == 102 ? "pattern A" : "pattern B"];
      EXPECT_TRUE(d.mask == 48 || d.mask == 102 || d.mask == 263 || d.mask == 264) << d;
    }
    EXPECT_LE(fades.size(), 1u) << "one fade, shared";
  }
  // Two fifths fades, a fifth of each wipe, over 200 draws.
  EXPECT_GT(kinds["fade"], 50);
  EXPECT_GT(kinds["pattern A"], 20);
  EXPECT_GT(kinds["pattern B"], 20);
  EXPECT_GT(kinds["picture"], 20);
  EXPECT_EQ(pictures, (std::set<std::string>{"edgegrad1.jpg", "edgegrad2.jpg", "edgegrad3.jpg"}));
}

TEST_F(Kids3Test, TheSwishIsInTheSoundFolderAndRingsPastTheTransition) {
  InitializeFrom(3);
  int swishes = 0;
  for (const auto& transition : RegisteredTransitions(20)) {
    const auto* wipe = dynamic_cast<const MPEffectParam*>(transition.get());
    if (!wipe) continue;
    ++swishes;
    const auto& sound = wipe->GetSoundFX();
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Folder(), probe_->StylePath(nullptr) + u"sfx/") << "the separator as the style writes it";
    ASSERT_EQ(sound->Items().size(), 1u);
    const SoundFX::Item& item = sound->Items()[0];
    EXPECT_EQ(item.start, 0.0f);
    EXPECT_FLOAT_EQ(item.fadeIn, 0.05f) << "a fraction of the transition (unit 1)";
    EXPECT_FLOAT_EQ(item.fadeOut, 0.05f);
    EXPECT_FLOAT_EQ(item.end, 1.1f);
    EXPECT_EQ(item.mediaStart, 0.0f);
    EXPECT_EQ(item.mediaStop, -1.0f) << "the whole file";
    EXPECT_EQ(item.rateExponent, 0.0f);
    EXPECT_NEAR(item.level, 0.251189, 1e-6) << "-6 dB";
  }
  EXPECT_GT(swishes, 0);
}

// ---- the two wipes

TEST_F(Kids3Test, WipesWriteTheirMaskBorderAndRepeats) {
  struct Case {
    const char* what;
    std::unique_ptr<MPEffectParam> wipe;
    std::vector<std::u16string> names;  // in the order written
    Described want;
  };
  const std::u16string mask = probe_->StylePath(u"edgegrad2.jpg");
  const std::vector<std::u16string> pattern = {u"BorderColor", u"BorderSoftness", u"BorderWidth",
                                               u"MaskNum",     u"ReplicateX",     u"ReplicateY"};
  Case cases[] = {
      {"pattern", probe_->MakeMaskWipe(48, 0xFF4F4F, 1, 1), pattern, {false, 48, "", 1, 1, 0xFF4F4F, ""}},
      {"repeated", probe_->MakeMaskWipe(263, 0xFFF954, 2, 2), pattern, {false, 263, "", 2, 2, 0xFFF954, ""}},
      {"no colour",
       probe_->MakeMaskWipe(102, -1, 2, 1),
       {u"BorderSoftness", u"BorderWidth", u"MaskNum", u"ReplicateX", u"ReplicateY"},
       {false, 102, "", 2, 1, -1, ""}},
      {"other negative colour", probe_->MakeMaskWipe(264, -2, 1, 1), pattern, {false, 264, "", 1, 1, -2, ""}},
      {"picture",
       probe_->MakePictureMaskWipe(mask, 0x352DAF),
       {u"BorderColor", u"BorderSoftness", u"BorderWidth", u"MaskName"},
       {false, 0, "edgegrad2.jpg", 0, 0, 0x352DAF, ""}},
      {"picture, colour -1",
       probe_->MakePictureMaskWipe(mask, -1),
       {u"BorderColor", u"BorderSoftness", u"BorderWidth", u"MaskName"},
       {false, 0, "edgegrad2.jpg", 0, 0, -1, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.wipe, nullptr);
    EXPECT_TRUE(c.wipe->IsTransition());
    EXPECT_EQ(c.wipe->GetSoundFX(), nullptr);
    std::vector<std::u16string> names;
    for (const Property& p : Written(*c.wipe)) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << "no standard properties";
    EXPECT_EQ(Describe(*c.wipe), c.want);
  }
  const std::vector<Property> picture = Written(*cases[5].wipe);
  EXPECT_EQ(FindProperty(picture, SmpteWipe::kBorderColor)->values.at(0).integer, -1) << "written even as -1";
  EXPECT_EQ(FindProperty(picture, SmpteWipe::kMaskName)->values.at(0).vt, VT_BSTR);
}

// ---- the overlay animations

// Animation number n ("001" to "020") lasts 1 + n / 100 seconds, so that a
// placement's length names it at the playing speed.
class Kids3OverlayTest : public Kids3Test {
 protected:
  void SetUp() override {
    Kids3Test::SetUp();
    for (int n = 1; n <= 20; ++n) moo::Write(folder_.path() / (Name(n) + ".moo"), moo::Minimal(0, 1 + n / 100.0));
  }

  static std::string Name(int n) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", n);
    return name;
  }
  std::u16string Folder() const { return platform::Utf8ToWide(folder_.str()) + u"/"; }

  // The animations a sequencer configured by the style places over five
  // minutes at 120 beats a minute and a steady `intensity`, by name, with the
  // speed they were played at and the class of each placed effect.
  struct Placed {
    std::vector<std::string> names;
    std::vector<CLSID> classes;
    std::vector<float> speeds;
  };
  Placed Sequence(float intensity) {
    host::MediaDescription media;
    media.music = testmedia::Song(300, 120);
    media.music->intensity = {{0, intensity}, {300, intensity}};
    host::TestHost host(media);
    Placed placed;
    {
      MooSequencer sequencer(Folder());
      probe_->ConfigureOverlays(sequencer);
      const ShotList segments = {ShotRecord(0, 150, -1), ShotRecord(150, 150, -1)};
      EffectList effects;
      SpanList spans;
      SegmentIndexList indices;
      sequencer.Sequence(host.AppInfo(), segments, effects, spans, indices);
      for (std::size_t k = 0; k < effects.size(); ++k) {
        // The length at speed s is (1 + n / 100) / s, n from 1 to 20: the
        // speeds of the curve tell them apart.
        const float length = spans[k].second - spans[k].first;
        float speed = 0;
        int n = 0;
        for (const float s : {0.3f, 0.65f, 1.0f, 1.2f}) {
          const double found = (length * s - 1) * 100;
          if (std::fabs(found - std::lround(found)) < 1e-2 && std::lround(found) >= 1 && std::lround(found) <= 20) {
            speed = s;
            n = static_cast<int>(std::lround(found));
          }
        }
        placed.names.push_back(Name(n));
        placed.speeds.push_back(speed);
        placed.classes.push_back(dynamic_cast<const MPEffectParam&>(*effects[k]).GetClassId());
      }
    }
    EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
    return placed;
  }

  testing_support::TempDir folder_;
};

TEST_F(Kids3OverlayTest, TwentyAnimationsInNameOrderOnEveryConstruction) {
  std::srand(11);
  const int next = std::rand();
  std::srand(11);
  const Placed first = Sequence(0.5f);
  EXPECT_EQ(std::rand(), next) << "the order draws nothing";
  std::srand(12);
  const Placed second = Sequence(0.5f);
  EXPECT_EQ(second.names, first.names);

  ASSERT_GT(first.names.size(), 40u) << "room for the whole list twice";
  for (std::size_t k = 0; k < first.names.size(); ++k) {
    EXPECT_EQ(first.names[k], Name(static_cast<int>(k % 20) + 1)) << "no intro, no outro: " << k;
    EXPECT_EQ(first.speeds[k], 1.0f) << k;
  }
}

TEST_F(Kids3OverlayTest, PlayingSpeedFollowsTheIntensity) {
  struct Case {
    float intensity;
    float speed;
  };
  for (const Case c : {Case{0.0f, 0.3f}, Case{0.2f, 0.65f}, Case{0.4f, 1.0f}, Case{0.55f, 1.0f}, Case{1.0f, 1.2f}}) {
    const Placed placed = Sequence(c.intensity);
    ASSERT_FALSE(placed.names.empty()) << c.intensity;
    EXPECT_EQ(placed.names[0], "001") << c.intensity;
    EXPECT_EQ(placed.speeds[0], c.speed) << c.intensity;
  }
}

TEST_F(Kids3OverlayTest, ThreeAnimationsArePlacedSmallerInTheCentre) {
  MooSequencer sequencer(Folder());
  probe_->ConfigureOverlays(sequencer);
  for (int n = 1; n <= 20; ++n) {
    const std::string name = Name(n);
    const MooSequencer::Transform& t = sequencer.FindEntry(name).transform;
    const bool placed = n == 4 || n == 9 || n == 14;
    const std::vector<float> want = placed ? std::vector{0.5f, 0.5f, 0.5f, 0.5f, 0.86f, 0.0f}
                                           : std::vector{0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f};
    EXPECT_EQ(t.name, name);
    EXPECT_EQ((std::vector{t.rampIn, t.rampOut, t.centreX, t.centreY, t.scale, t.angle}), want) << name;
  }
  const Placed placed = Sequence(0.5f);
  for (std::size_t k = 0; k < placed.names.size(); ++k) {
    const bool wrapped = placed.names[k] == "004" || placed.names[k] == "009" || placed.names[k] == "014";
    EXPECT_EQ(placed.classes[k], wrapped ? PlacementWrapper::kClsid : MooPlayer::kClsid) << placed.names[k];
  }
}

TEST_F(Kids3OverlayTest, TheCandlesRingThreeTimesInTheirAnimation) {
  MooSequencer sequencer(Folder());
  probe_->ConfigureOverlays(sequencer);
  const auto& sound = sequencer.FindEntry("005").sound;
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->Folder(), probe_->StylePath(nullptr) + u"sfx/");
  // 5.02 s.ff is 5.0667 s; starts 0.12, 1.10 and 2.05 s.ff; the media stop
  // 1.22 s.ff is 1.7333 s, a frame more than the file's name says.
  const double unit = 5.066667;
  const double starts[] = {0.4, 1.333333, 2.166667};
  ASSERT_EQ(sound->Items().size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE("item " + std::to_string(k));
    const SoundFX::Item& item = sound->Items()[k];
    EXPECT_EQ(item.name, u"cake-candle-ding-single-shot-1.21.mp3");
    EXPECT_NEAR(item.start, starts[k] / unit, 1e-5);
    EXPECT_EQ(item.fadeIn, 0.0f);
    EXPECT_EQ(item.fadeOut, 0.0f);
    EXPECT_LT(item.end, item.start) << "-1: as long as the media range";
    EXPECT_EQ(item.mediaStart, 0.0f);
    EXPECT_NEAR(item.mediaStop, 1.733333, 1e-5);
    EXPECT_EQ(item.rateExponent, 0.0f);
    EXPECT_NEAR(item.level, 0.1, 1e-6) << "-10 dB";
  }
  for (int n = 1; n <= 20; ++n) {
    if (n != 5) {
      EXPECT_EQ(sequencer.FindEntry(Name(n)).sound, nullptr) << Name(n);
    }
  }
}

}  // namespace
