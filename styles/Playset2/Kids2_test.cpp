// Kids2: the engine as its setup hook leaves it, the fifty transitions and the
// order their random draws fall in, its wipes and their sounds, and the
// overlay animations of its compositor hook. The transitions are read back the
// way a construction meets them: the transition selector hands them out in
// turn at boundaries that all take one.
#include "styles/Playset2/Kids2.h"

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
#include "engine/effects/testing/SoundItems.h"
#include "engine/effects/testing/ShuffledPasses.h"
#include "platform/win32/codepage.h"
#include "styles/testing/StyleClassTest.h"
#include "tests/fixtures/MooFiles.h"
#include "tests/support/TempDir.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/ProbabilisticShuffle.h"

namespace {

namespace moo = testing_support::moo;
using destl::outside::ImageEffect;
using destl::outside::MooPlayer;
using destl::outside::PlacementWrapper;
using destl::testing::FindProperty;
using platform::des::Property;
using style_testing::BoundaryCase;
using style_testing::kMediaSelectorDraws;
using WipeSet = Kids2::WipeSet;

// The class id that Describe requires of every transition that is not an animation player, and
// that each wipe from MakeMaskWipe must carry.
constexpr CLSID kSmpteWipe = platform::Guid("{DE75D012-7A65-11D2-8CEA-00A0C9441E20}");

// One transition as it is written: a wipe (mask, border in pixels, colour) or
// a spin (its animation), and the sound it carries.
struct Described {
  // Set from the MooFile property with a trailing .moo removed, such as trans/spin-in-2; when
  // empty, the mask, border and colour fields describe a wipe instead.
  std::string animation;  // empty for a wipe
  LONG mask = 0;
  LONG width = 0;
  LONG softness = 0;
  // Describe also falls back to -1 when no BorderColor property is written, so a wipe without a
  // colour compares equal to a default colour here.
  LONG colour = -1;  // -1: none written
  std::string sound;

  // Defaulted equality compares all six fields, so a list comparison fails on any differing
  // animation, mask, border, colour or sound.
  bool operator==(const Described&) const = default;
};

// gtest uses this to print a failing comparison. A spin prints only its animation and sound. A
// wipe prints its colour in hex and then restores decimal, so later output on the same stream
// stays decimal.
std::ostream& operator<<(std::ostream& out, const Described& d) {
  if (!d.animation.empty()) return out << d.animation << " + " << d.sound;
  return out << "mask " << d.mask << " " << d.width << "/" << d.softness << " colour " << std::hex << d.colour
             << std::dec << " + " << d.sound;
}

// ---- the transitions as the style's text lays them out

constexpr LONG kColours[] = {0xFFBF0F, 0xFF2D3D, 0x8FF300, 0xFF9E05, 0x00219B, 0x4683DA, 0x00AE2F, 0xFFFF00,
                             0xFFED07, 0xFEB308, 0xF0474B, 0xFC3C3F, 0xFF4D68, 0xFF8DAC, 0xD282B3, 0x665F9A,
                             0x8A5F45, 0x007AD5, 0x1D175F, 0x4CB638, 0x3BD6B3, 0xE8BE33, 0xFFFFE4};
// Recipe 2 picks from these with rand() % 19, which matches the 19 entries. Repeats weight the
// draw: 128 comes up for 3 of the 19 values and 101 for 2.
constexpr LONG kPatternMasks[] = {101, 101, 102, 102, 103, 104, 105, 106, 111, 112,
                                  113, 114, 119, 119, 124, 125, 128, 128, 128};
// Indexed by rand() & 1. Index 0 is the transit1 file, the same item MakeWipeSound gives for an
// even choice.
const std::string kReverse[] = {"color-wipe-transit1-reverse-0.29.mp3", "color-wipe-transit2-reverse-0.25.mp3"};
const std::string kForward[] = {"color-wipe-transit1-1.21.mp3", "color-wipe-transit2-1.07.mp3"};

// The fifty transitions drawn from the generator as Initialize leaves it to
// the setup hook after seeding with `seed`: one statement per draw, in the
// order the recipe gives them.
std::vector<Described> Expected(unsigned seed) {
  // Reseeding and then discarding kMediaSelectorDraws values leaves the generator where Initialize
  // leaves it for the setup hook. ListAfterInitialize seeds with the same value before Initialize,
  // so both sides then see the same sequence.
  std::srand(seed);
  for (int i = 0; i < kMediaSelectorDraws; ++i) std::rand();
  // The five recipe values occur 2, 4, 2, 1 and 1 times (1, 2, 3, 5, 4). These are the per-run
  // counts of mask 21, pattern masks, shape masks, spin-ins and spin-outs checked in
  // FiftyTransitionsInRunsOfTenDrawnInTheirOrder.
  std::int32_t recipe[] = {1, 1, 2, 2, 2, 2, 3, 3, 5, 4};
  std::vector<Described> list;
  std::map<std::string, std::string> lastSound;
  for (int i = 0; i < 50; ++i) {
    // Shuffles in place at indices 0, 10, 20, 30 and 40. The array carries over between runs, so
    // each run shuffles the previous run's order rather than the literal above.
    if (i % 10 == 0) ProbabilisticShuffle(recipe, recipe, 0.0f);
    Described d;
    // Within each case the draws come in a fixed order: sound, then colour, then mask or spin
    // number. Swapping any two would shift every later draw and change the rest of the list.
    switch (recipe[i % 10]) {
      case 1:
        d.sound = kReverse[std::rand() & 1];
        // rand() % 23 covers all 23 entries of kColours.
        d.colour = kColours[std::rand() % 23];
        d.mask = 21;
        // 13 pixels is what MakeMaskWipe makes of a 0.05 border, as the truncation cases show
        // (13.856 truncated).
        d.width = d.softness = 13;
        break;
      case 2:
        d.sound = kReverse[std::rand() & 1];
        d.colour = kColours[std::rand() % 23];
        d.mask = kPatternMasks[std::rand() % 19];
        d.width = d.softness = 13;
        break;
      case 3:
        d.sound = kForward[std::rand() & 1];
        d.colour = kColours[std::rand() % 23];
        // rand() & 3 gives 0 to 3, so masks 310 to 313. That is the range the shape counter
        // accepts.
        d.mask = 310 + (std::rand() & 3);
        d.width = 9;
        d.softness = 0;
        break;
      case 4:
        // rand() % 3 + 1 gives spin numbers 1 to 3. The sound is drawn after the spin number, so
        // both draws are consumed even though only the last sound survives.
        d.animation = "trans/spin-out-" + std::to_string(std::rand() % 3 + 1);
        // Only the latest sound is kept per animation, because a repeated spin is the same object
        // and carries whatever sound was attached to it last.
        lastSound[d.animation] = kForward[std::rand() & 1];
        break;
      case 5:
        d.animation = "trans/spin-in-" + std::to_string(std::rand() % 3 + 1);
        lastSound[d.animation] = kReverse[std::rand() & 1];
        break;
    }
    list.push_back(d);
  }
  // Backfills every spin with the last sound drawn for its animation. If spin-in-2 drew
  // transit1-reverse at index 9 and transit2-reverse at index 29, both entries expect
  // transit2-reverse.
  for (Described& d : list)
    if (!d.animation.empty()) d.sound = lastSound[d.animation];
  return list;
}

// ---- fixture

// A Kids2 on the test host, with an editing timeline to write its parameter
// sets into.
class Kids2Test : public style_testing::StyleClassTest<Kids2> {
 protected:
  // Reads back what a transition writes. An animation player becomes an animation name; anything
  // else must be the SMPTE wipe and yields mask, border and colour. A sound is recorded only when
  // the effect is an MPEffectParam whose SoundFX has exactly one item; otherwise it stays empty.
  Described Describe(const destl::EffectParam& param) {
    Described d;
    CLSID clsid{};
    const std::vector<Property> properties = Written(param, &clsid);
    // Takes the first value of the named property, or the fallback when the property is absent.
    // That lets a missing BorderColor read as -1 and missing borders as 0.
    const auto integer = [&](std::u16string_view name, LONG otherwise) {
      const Property* p = FindProperty(properties, name);
      return p ? static_cast<LONG>(p->values.at(0).integer) : otherwise;
    };
    if (clsid == MooPlayer::kClsid) {
      const Property* file = FindProperty(properties, u"MooFile");
      d.animation = file ? platform::WideToUtf8(file->values.at(0).text) : "?";
      // Dropping the extension lets names compare directly with the trans/spin-out-N strings that
      // Expected builds.
      if (d.animation.ends_with(".moo")) d.animation.resize(d.animation.size() - 4);
    } else {
      EXPECT_EQ(clsid, kSmpteWipe);
      d.mask = integer(u"MaskNum", 0);
      d.width = integer(u"BorderWidth", 0);
      d.softness = integer(u"BorderSoftness", 0);
      d.colour = integer(u"BorderColor", -1);
    }
    const auto* mp = dynamic_cast<const MPEffectParam*>(&param);
    if (mp && mp->GetSoundFX() && mp->GetSoundFX()->Items().size() == 1)
      d.sound = platform::WideToUtf8(mp->GetSoundFX()->Items()[0].name);
    return d;
  }

  // A null entry is reported and skipped. The result can then be shorter than the list, which the
  // size check catches.
  std::vector<Described> DescribeAll(const EffectList& transitions) {
    std::vector<Described> all;
    for (const auto& t : transitions) {
      EXPECT_NE(t, nullptr);
      if (t) all.push_back(Describe(*t));
    }
    return all;
  }

  // Seeding right before Initialize fixes the generator state the setup hook draws from.
  // RegisteredTransitions(50) hands the transitions out in turn, as the selector does at
  // boundaries.
  std::vector<Described> ListAfterInitialize(unsigned seed) {
    std::srand(seed);
    EXPECT_EQ(style_->Initialize(), S_OK);
    return DescribeAll(RegisteredTransitions(50));
  }
};

// ---- the setup hook

TEST_F(Kids2Test, SetupGivesTheEngineItsTempoCutsAndCurves) {
  InitializeFrom(5);
  EXPECT_EQ(probe_->Tempo(), 110.0f);

  const float pattern[] = {3.0f, 1.0f, 1.5f, 2.0f, 1.5f, 2.0f, 1.0f, 1.0f, 1.0f, 1.5f};
  // (intensity, length factor)
  const constr::CurvePoint factors[] = {{0.0f, 3.0f}, {0.2f, 2.5f}, {0.5f, 2.0f}, {0.8f, 1.5f}, {1.0f, 1.0f}};
  ExpectCutLengths(pattern, factors);

  // Shot factors by the intensity where each shot starts (0.825 snaps to 0.8).
  const float levels[] = {0.0f, 0.2f, 0.3f, 0.4f, 0.55f, 1.0f};
  const float want[] = {0.3f, 0.65f, 0.8f, 1.0f, 1.0f, 1.0f};
  ExpectShotFactors(levels, want);
}

TEST_F(Kids2Test, SetupGivesTransitionsByIntensityAndShotLength) {
  const BoundaryCase boundaries[] = {
      {0.0f, 4.0f, 1.0f},    // 2 beats
      {0.15f, 4.0f, 0.75f},  // 1.5 beats
      {0.3f, 4.0f, 0.5f},   {0.39f, 4.0f, 0.5f},
      {0.4f, 4.0f, 0.0f},  // "CUT" from 0.4 on
      {0.7f, 4.0f, 0.0f},   {1.0f, 4.0f, 0.0f},
      {0.0f, 0.3f, 0.0f},   // 0.6 beats: not more than the 0.7 beats a transition needs
      {0.0f, 4.0f, 0.0f},   // (after the short one)
      {0.0f, 0.4f, 0.32f},  // 0.8 beats: 2 beats, cut to 0.8 of the shorter segment
  };
  ExpectBoundaries(boundaries);
}

TEST_F(Kids2Test, SetupGivesTheMediaTargetsAndTheFlatCandidate) {
  InitializeFrom(5);
  // Every one of the twenty section targets has five values. Only the fourth may vary, and it must
  // stay between 0.8 and 1.0.
  for (const std::vector<float>& d : SectionTargets(20)) {
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0], -1.0f) << "no first target values";
    EXPECT_EQ(d[1], 1.0f) << "the second target value";
    EXPECT_EQ(d[2], -1.0f) << "the quality is free";
    EXPECT_GE(d[3], 0.8f);
    EXPECT_LE(d[3], 1.0f);
    EXPECT_EQ(d[4], -1.0f) << "the second range is not set";
  }

  // Exactly one flat candidate is expected. It must be an ImageEffect that is not a transition,
  // with EffectType written as the single integer 10.
  ASSERT_EQ(probe_->Flat().Candidates().size(), 1u);
  CLSID clsid{};
  const std::vector<Property> written = Written(*probe_->Flat().Candidates()[0], &clsid);
  EXPECT_EQ(clsid, ImageEffect::kClsid);
  EXPECT_FALSE(probe_->Flat().Candidates()[0]->IsTransition());
  const Property* type = FindProperty(written, u"EffectType");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->values, (std::vector{destl::testing::IntValue(10)})) << "the dictionary's \"Enrich\"";
}

// ---- the transition list

TEST_F(Kids2Test, FiftyTransitionsInRunsOfTenDrawnInTheirOrder) {
  // Each seed is checked twice: by the per-run recipe counts and element by element against
  // Expected.
  for (const unsigned seed : {0u, 1u, 42u, 1234u, 65534u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::vector<Described> list = ListAfterInitialize(seed);
    ASSERT_EQ(list.size(), 50u);
    for (int run = 0; run < 5; ++run) {
      int mask21 = 0, pattern = 0, shape = 0, spinIn = 0, spinOut = 0;
      for (int i = 10 * run; i < 10 * run + 10; ++i) {
        const Described& d = list[static_cast<std::size_t>(i)];
        if (d.animation.starts_with("trans/spin-in-")) ++spinIn;
        if (d.animation.starts_with("trans/spin-out-")) ++spinOut;
        if (d.mask == 21) ++mask21;
        // Masks 21 and 310 to 313 are not in kPatternMasks, and spins keep mask 0, so each
        // transition lands in at most one counter.
        if (std::find(std::begin(kPatternMasks), std::end(kPatternMasks), d.mask) != std::end(kPatternMasks)) ++pattern;
        if (d.mask >= 310 && d.mask <= 313) ++shape;
      }
      EXPECT_EQ((std::vector{mask21, pattern, shape, spinIn, spinOut}), (std::vector{2, 4, 2, 1, 1})) << "run " << run;
    }
    const std::vector<Described> expected = Expected(seed);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], expected[i]) << "transition " << i;
  }
}

// Seed 7 fixes the draws. Expected tells which entries are spins, so the returned pointers can be
// grouped by animation.
TEST_F(Kids2Test, ASpinAddedAgainIsTheSameObjectAndCarriesTheSoundAttachedLast) {
  const unsigned seed = 7;
  std::srand(seed);
  ASSERT_EQ(style_->Initialize(), S_OK);
  const EffectList list = RegisteredTransitions(50);
  const std::vector<Described> expected = Expected(seed);
  ASSERT_EQ(list.size(), expected.size());
  std::map<std::string, const destl::EffectParam*> spins;
  std::set<const destl::EffectParam*> wipes;
  int repeated = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (expected[i].animation.empty()) {
      EXPECT_TRUE(wipes.insert(list[i].get()).second) << "every wipe is its own object";
      continue;
    }
    // emplace keeps the first pointer seen for an animation. A later entry must return that same
    // pointer, and first is false for it.
    const auto [known, first] = spins.emplace(expected[i].animation, list[i].get());
    EXPECT_EQ(known->second, list[i].get()) << expected[i].animation;
    if (!first) ++repeated;
    EXPECT_EQ(Describe(*list[i]).sound, expected[i].sound) << "the last of its draws";
  }
  // Ten spins (two per run over five runs) drawn from at most six animations must repeat, so this
  // holds for any seed.
  EXPECT_GT(repeated, 0) << "ten spins of six animations repeat some";
  EXPECT_LE(spins.size(), 6u);
}

// The second Initialize runs without reseeding, so the generator has moved on and the list
// differs. ListAfterInitialize reseeds with 99 and reproduces the first list.
TEST_F(Kids2Test, TwoInitializeCallsGiveTheSameListOnlyFromTheSameGeneratorState) {
  const std::vector<Described> first = ListAfterInitialize(99);
  ASSERT_EQ(style_->Initialize(), S_OK);
  EXPECT_NE(DescribeAll(RegisteredTransitions(50)), first) << "the generator went on";
  EXPECT_EQ(ListAfterInitialize(99), first) << "the generator put back";
}

// ---- wipes and their sounds

TEST_F(Kids2Test, MaskWipesTruncateTheirBordersTowardZero) {
  // wantWidth and wantSoftness are the fractions scaled and then truncated toward zero. For
  // example, -0.05 gives -13.856 and truncates to -13, not -14, and 0.0036 gives just under 1 and
  // truncates to 0.
  struct Case {
    std::int32_t mask;
    float width, softness;
    std::int32_t colour;
    bool sound;
    LONG wantWidth, wantSoftness;
    std::optional<LONG> wantColour;
  };
  // The colour case 0x12345678 reads back as 0x345678, so only the low 24 bits survive. A colour
  // of 0 is not negative and is written; -1 writes no BorderColor at all.
  const Case cases[] = {
      {21, 0.05f, 0.05f, 0xFFBF0F, true, 13, 13, 0xFFBF0F},  // 13.856
      {310, 0.035f, 0.0f, 0x00219B, true, 9, 0, 0x00219B},   // 9.699
      {128, 0.05f, 0.05f, -1, false, 13, 13, std::nullopt},  // no colour
      {101, -0.05f, 0.0036f, 0x12345678, false, -13, 0, 0x345678}, {102, 0.0f, 1.0f, 0, true, 0, 277, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask));
    auto sound = c.sound ? probe_->MakeWipeSound(WipeSet::kForward, 0, 0.5f) : nullptr;
    const auto wipe = probe_->MakeMaskWipe(c.mask, c.width, c.softness, c.colour, sound);
    ASSERT_NE(wipe, nullptr);
    EXPECT_TRUE(wipe->IsTransition());
    CLSID clsid{};
    const std::vector<Property> written = Written(*wipe, &clsid);
    EXPECT_EQ(clsid, kSmpteWipe);
    std::vector<std::u16string> names;
    for (const Property& p : written) names.push_back(p.name);
    // The written properties come back in this order: BorderColor first when present, then the
    // three others. Any standard property would lengthen the list and fail the check.
    std::vector<std::u16string> wantNames = {u"BorderSoftness", u"BorderWidth", u"MaskNum"};
    if (c.wantColour) wantNames.insert(wantNames.begin(), u"BorderColor");
    EXPECT_EQ(names, wantNames) << "no standard properties";
    const Described d = Describe(*wipe);
    EXPECT_EQ(d.mask, c.mask);
    EXPECT_EQ(d.width, c.wantWidth);
    EXPECT_EQ(d.softness, c.wantSoftness);
    EXPECT_EQ(d.colour, c.wantColour.value_or(-1));
    // The wipe must hold the very SoundFX pointer passed in, or null when no sound was given.
    EXPECT_EQ(dynamic_cast<const MPEffectParam&>(*wipe).GetSoundFX(), sound);
  }
}

// Only the lowest bit of choice matters. 32766 and 2 are even and give item 0; 32767 and 7 are odd
// and give item 1.
TEST_F(Kids2Test, WipeSoundsAreOneItemOfTheirSetByTheChoicesLowestBit) {
  struct Case {
    WipeSet set;
    std::int32_t choice;
    const char16_t* file;
    float mediaStop;  // seconds
  };
  const Case cases[] = {
      {WipeSet::kReverse, 0, u"color-wipe-transit1-reverse-0.29.mp3", 0.96667f},
      {WipeSet::kReverse, 1, u"color-wipe-transit2-reverse-0.25.mp3", 0.83333f},
      {WipeSet::kReverse, 32766, u"color-wipe-transit1-reverse-0.29.mp3", 0.96667f},
      {WipeSet::kForward, 2, u"color-wipe-transit1-1.21.mp3", 1.7f},
      {WipeSet::kForward, 7, u"color-wipe-transit2-1.07.mp3", 1.23333f},
      {WipeSet::kForward, 32767, u"color-wipe-transit2-1.07.mp3", 1.23333f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::WideToUtf8(c.file) + " " + std::to_string(c.choice));
    const auto sound = probe_->MakeWipeSound(c.set, c.choice, 0.4f);
    ASSERT_NE(sound, nullptr);
    // The wipe sounds' folder is the style path followed by sfx/.
    EXPECT_EQ(sound->Folder(), probe_->StylePath(nullptr) + u"sfx/");
    ASSERT_EQ(sound->Items().size(), 1u);
    const SoundFX::Item& item = sound->Items()[0];
    EXPECT_EQ(item.name, c.file);
    EXPECT_EQ(item.start, 0.0f);
    EXPECT_FLOAT_EQ(item.fadeIn, 0.025f) << "a fraction of the transition (unit 1)";
    EXPECT_FLOAT_EQ(item.fadeOut, 0.025f);
    EXPECT_EQ(item.end, -1.0f);
    EXPECT_EQ(item.mediaStart, 0.0f);
    // The wanted stops are rounded to five digits, so a 1e-4 tolerance is used.
    EXPECT_NEAR(item.mediaStop, c.mediaStop, 1e-4);
    EXPECT_EQ(item.rateExponent, 0.0f);
    EXPECT_EQ(item.level, 0.4f);
  }
}

// ---- the overlay animations

// Animation number n ("001" to "023") lasts 1 + n / 100 seconds, so that a
// placement's length names it at the speed of 1 that calm-to-middle music
// gives.
class Kids2OverlayTest : public Kids2Test {
 protected:
  // Each of the 23 written files lasts 1 + n / 100 seconds; 003 lasts 1.03 s. This lets a
  // sequenced span's length identify its entry.
  void SetUp() override {
    Kids2Test::SetUp();
    for (int n = 1; n <= 23; ++n) moo::Write(folder_.path() / (Name(n) + ".moo"), moo::Minimal(0, 1 + n / 100.0));
  }

  // %03d zero-pads, so 7 becomes 007. Eight bytes hold the three digits and the terminator.
  static std::string Name(int n) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", n);
    return name;
  }
  std::u16string Folder() const { return platform::Utf8ToWide(folder_.str()) + u"/"; }

  testing_support::TempDir folder_;
};

TEST_F(Kids2OverlayTest, SoundsOfTheAnimationsAreFractionsOfTheirLength) {
  // Seconds as the table's s.ff times give them.
  using Item = testing_support::WantedSound;
  struct Case {
    const char* entry;
    double unit;
    std::vector<Item> items;
  };
  const double honk = 0.251189, bus = 0.199526, pencil = 0.158489;
  const Case cases[] = {
      {"003",
       6.73333,
       {{u"bus1-honk-1.29.mp3", 0, 0, 0, -1, 0, 1.96667, honk},
        {u"bus2-vroom-to-stop-2.10.mp3", 0.56667, 0, 0.33333, 1.96667, 0, -1, bus},
        {u"bus3-leaves-7.23.mp3", 2.73333, 0, 0.33333, -1, 0, 7.76667, bus}}},
      {"009",
       6.4,
       {{u"train-8.01.mp3", 0, 0.16667, 0.33333, 1.8, 4, 8.03333, bus},
        {u"train-8.01.mp3", 2.43333, 0.06667, 0.16667, -1, 0, 3.5, bus},
        {u"train-8.01.mp3", 4, 0.5, 0.16667, 7, 4, 8.03333, bus}}},
      {"001",
       8.83333,
       {{u"pencil-whoosh-single-1.01.mp3", 3.76667, 0.16667, 0.16667, 4.66667, 0, -1, pencil},
        {u"pencil-whoosh-single-1.01.mp3", 4.73333, 0.16667, 0.16667, 5.53333, 0, -1, pencil},
        {u"pencil-whoosh-single-1.01.mp3", 5.5, 0.16667, 0.16667, 6.33333, 0, -1, pencil},
        {u"pencil-whoosh-single-1.01.mp3", 7.13333, 0.16667, 0.16667, 8.0, 0, -1, pencil * 1.2}}},
  };
  // The sequencer reads its .moo files from the fixture's temporary folder, where SetUp wrote
  // them.
  MooSequencer sequencer(Folder());
  probe_->ConfigureOverlays(sequencer);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Items are compared in order. The three 009 items share one file and differ only by their
    // times, so their order in the sound matters.
    const auto& sound = sequencer.FindEntry(c.entry).sound;
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->Folder(), probe_->StylePath(nullptr) + u"sfx\\");
    ASSERT_EQ(sound->Items().size(), c.items.size());
    for (std::size_t k = 0; k < c.items.size(); ++k) {
      SCOPED_TRACE("item " + std::to_string(k));
      testing_support::ExpectSoundItem(sound->Items()[k], c.items[k], c.unit);
    }
  }
  for (const char* entry : {"012", "007", "022", "015"}) EXPECT_NE(sequencer.FindEntry(entry).sound, nullptr) << entry;
  // Entries 002 and 023 get no sound, unlike the entries listed just above.
  for (const char* entry : {"002", "023"}) EXPECT_EQ(sequencer.FindEntry(entry).sound, nullptr) << entry;
}

TEST_F(Kids2OverlayTest, IntroOutroAndThreeShuffledPassesOverTheMiddle) {
  // Five minutes at 120 beats a minute and intensity 0.5: speed 1 and gaps of
  // the minimum, 4 beats (2 s), so the middle list runs round more than once.
  host::MediaDescription media;
  media.music = testmedia::Song(300, 120);
  media.music->intensity = {{0, 0.5f}, {300, 0.5f}};
  host::TestHost host(media);

  const unsigned seed = 3;
  std::srand(seed);
  // Held in an optional so reset can end the sequencer's life before the monitor's problems are
  // read.
  std::optional<MooSequencer> sequencer(std::in_place, Folder());
  probe_->ConfigureOverlays(*sequencer);
  // The passes as the text gives them, from the same generator state.
  std::srand(seed);
  const std::vector<std::string> middle = testing_support::ShuffledMiddleNames(2, 21, 3);

  const ShotList segments = {ShotRecord(0, 150, -1), ShotRecord(150, 150, -1)};
  EffectList effects;
  SpanList spans;
  SegmentIndexList indices;
  sequencer->Sequence(host.AppInfo(), segments, effects, spans, indices);
  sequencer.reset();
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});

  std::vector<std::string> placed;
  for (std::size_t k = 0; k < effects.size(); ++k) {
    // Recovers n from the span length. A 1.07 s span minus 1 is 0.07, times 100 rounds to 7, which
    // names 007; lround absorbs floating-point error.
    const int n = static_cast<int>(std::lround((spans[k].second - spans[k].first - 1) * 100));
    placed.push_back(Name(n));
    const CLSID clsid = dynamic_cast<const MPEffectParam&>(*effects[k]).GetClassId();
    // Only 003, 012, 013, 020 and 022 are wrapped in a placement. These are the five entries with
    // transform rows in PlacementsOnFiveAnimationsOnly.
    const bool placement = n == 3 || n == 12 || n == 13 || n == 20 || n == 22;
    EXPECT_EQ(clsid, placement ? PlacementWrapper::kClsid : MooPlayer::kClsid) << Name(n);
  }
  // Two for intro and outro plus more than 63 means the stream covers the whole middle list and
  // wraps.
  ASSERT_GT(placed.size(), 2u + 63u) << "room for the whole middle list and more";
  EXPECT_EQ(placed[0], "001") << "the intro";
  EXPECT_EQ(placed[1], "023") << "the outro";
  const std::vector<std::string> stream(placed.begin() + 2, placed.end());
  // After the intro and outro, placed entries follow the middle list cyclically, so index 63
  // repeats the first middle name.
  for (std::size_t k = 0; k < stream.size(); ++k) EXPECT_EQ(stream[k], middle[k % 63]) << "middle " << k;

  testing_support::ExpectShuffledPasses(middle, 21, 3);
}

TEST_F(Kids2OverlayTest, PlacementsOnFiveAnimationsOnly) {
  MooSequencer sequencer(Folder());
  probe_->ConfigureOverlays(sequencer);
  const std::map<std::string, MooSequencer::TransformRow> placements = {
      {"003", {"003", 0.5f, 0.5f, 0.478f, 0.467f, 0.84f, 0}},
      {"012", {"012", 0.5f, 0.5f, 0.503f, 0.513f, 0.811f, 0}},
      {"013", {"013", 0.5f, 0.5f, 0.494f, 0.494f, 0.888f, 0}},
      {"020", {"020", 0.5f, 0.5f, 0.514f, 0.488f, 0.801f, 0}},
      {"022", {"022", 0.5f, 0.5f, 0.497f, 0.508f, 0.903f, 0}}};
  // All 23 entries are checked. Those without a placement must have zero ramps, centre 0.5, 0.5,
  // scale 1 and angle 0.
  for (int n = 1; n <= 23; ++n) {
    const std::string name = Name(n);
    const MooSequencer::Transform& t = sequencer.FindEntry(name).transform;
    const auto row = placements.find(name);
    const MooSequencer::TransformRow want =
        row != placements.end() ? row->second : MooSequencer::TransformRow{"", 0, 0, 0.5f, 0.5f, 1.0f, 0};
    EXPECT_EQ(t.name, name);
    EXPECT_EQ((std::vector{t.rampIn, t.rampOut, t.centreX, t.centreY, t.scale, t.angle}),
              (std::vector{want.rampIn, want.rampOut, want.centreX, want.centreY, want.scale, want.angle}))
        << name;
    // The entry length must be read from its .moo file, within 1e-6 of the 1 + n / 100 seconds
    // written in SetUp.
    EXPECT_NEAR(sequencer.FindEntry(name).length, 1 + n / 100.0, 1e-6) << "read from " << name << ".moo";
  }
}

}  // namespace
