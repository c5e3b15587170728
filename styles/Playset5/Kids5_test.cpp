// Kids5's setup hook: the engine as it leaves it, the fourteen animations with
// their lengths and sounds, and the slides with theirs.
#include "styles/Playset5/Kids5.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/effects/testing/SoundItems.h"
#include "styles/Playset5/testing/Kids5Fixture.h"

namespace {

using destl::outside::MooPlayer;

// ---- the engine

TEST_F(Kids5Test, SetupGivesTheEngineItsTempoCutsAndCurves) {
  // Every check below reads state that exists only after Initialize, so it runs first.
  Initialize();
  EXPECT_EQ(kids5_->Tempo(), 110.0f);

  // Cut lengths at 60 beats a minute are the pattern's beats times the length
  // factor at the intensity.
  const float pattern[] = {4.0f, 4.0f, 8.0f, 4.0f};
  // Pairs an intensity with the factor that scales the pattern's beats; from 0.0 to 1.0 the factor
  // falls from 2 to 0.5, so louder music gives shorter cuts.
  struct Factor {
    float intensity, factor;
  };
  for (const Factor f : {Factor{0.0f, 2.0f}, Factor{0.2f, 1.5f}, Factor{0.5f, 1.0f}, Factor{0.8f, 0.75f},
                         Factor{1.0f, 0.5f}}) {
    // Six cuts run past the four-entry pattern, so i % 4 checks that the pattern repeats: cut 4
    // expects pattern[0] again, for example 4.0 × 1.5 = 6.0 s at intensity 0.2.
    for (int i = 0; i < 6; ++i)
      EXPECT_FLOAT_EQ(kids5_->CutPoints().CutLength(f.intensity, i, 60.0f), pattern[i % 4] * f.factor)
          << f.intensity << " " << i;
  }

  // Twenty section indices at intensity 0.5 check that the descriptor keeps the same shape
  // whatever the index.
  for (int i = 0; i < 20; ++i) {
    HostDataRef<ISlice> target;
    kids5_->Media().SectionTarget(target, 0.5f, i);
    const std::vector<float> d = target.GetDescriptor();
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[1], -1.0f) << "no second target values";
    // Only the range of the fourth value is checked, not an exact number, since it may differ
    // between indices.
    EXPECT_GE(d[3], 0.8f);
    EXPECT_LE(d[3], 1.0f);
    EXPECT_EQ(d[4], -1.0f) << "the second range is not set";
  }
}

TEST_F(Kids5Test, EveryBoundaryFadesForTwoBeatsInCalmMusicAndOneInLoud) {
  // Two pictures at 120 beats a minute (a beat is 0.5 s), in music of one
  // intensity throughout.
  struct Case {
    float intensity;
    float secondLength;
    float overlap;  // seconds of fade
  };
  // At 120 beats a minute a beat is 0.5 s, so two beats give 1.0 s, 1.5 beats 0.75 s and one beat
  // 0.5 s. In the last case the 0.2 s shot caps the fade at 0.8 × 0.2 = 0.16 s, below the 0.5 s
  // beat.
  const Case cases[] = {
      {0.0f, 4.0f, 1.0f},    // 2 beats
      {0.2f, 4.0f, 0.75f},   // 1.5 beats
      {0.4f, 4.0f, 0.5f},    // 1 beat from 0.4 on
      {1.0f, 4.0f, 0.5f},
      {1.0f, 0.2f, 0.16f},   // however short a shot: 0.8 of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.intensity) + ", " + std::to_string(c.secondLength));
    host::MediaDescription media;
    media.items = {testmedia::Picture(1)};
    media.music = testmedia::Song(300, 120);
    media.music->intensity = {{0, c.intensity}, {300, c.intensity}};
    // Serve and Initialize run again for each case, so each case's engine is built on its own
    // music.
    Serve(media);
    Initialize();
    ShotList segments = {ShotRecord(0.0f, 4.0f, -1), ShotRecord(4.0f, c.secondLength, -1)};
    ShotList pieces;
    // Each piece starts at 0, lasts as long as its segment and shows picture 1, so the selector
    // sees two picture pieces that match the segments.
    for (const ShotRecord& segment : segments) pieces.emplace_back(0.0f, segment.end - segment.start, 0).picture = 1;
    constr::TransitionSelector& selector = kids5_->Transitions();
    selector.SetSources(hosted_->Music(), hosted_->Video());
    EffectList transitions;
    // AssignTransitions makes the two segments overlap in place, so the fade length is read from
    // the segments afterwards rather than from the transition.
    selector.AssignTransitions(segments, pieces, transitions);
    ASSERT_EQ(transitions.size(), 1u);
    EXPECT_NEAR(segments[0].end - segments[1].start, c.overlap, 1e-4);
    EXPECT_EQ(Named(transitions[0].get()), "fade");
  }
}

// ---- the animations

TEST_F(Kids5Test, TheFourteenAnimationsWithTheLengthsOfTheirFiles) {
  // Each file gets its own length, 2.0 s plus 0.25 s per index (entry 13 gets 5.25 s), so a length
  // read from the wrong file would show.
  for (std::size_t e = 0; e < std::size(kEntries); ++e) WriteAnimation(kEntries[e], 2.0 + 0.25 * e);
  Initialize();
  // The middle entries start at index 1, and the end entry is the last of the fourteen, index 13.
  EXPECT_EQ(kids5_->firstMiddleEntry_, 1);
  EXPECT_EQ(kids5_->endEntry_, 13);
  ASSERT_EQ(kids5_->entryLengths_.size(), 14u);
  ASSERT_EQ(kids5_->entryEffects_.size(), 14u);
  for (std::size_t e = 0; e < std::size(kEntries); ++e) {
    SCOPED_TRACE(kEntries[e]);
    EXPECT_FLOAT_EQ(kids5_->entryLengths_[e], 2.0f + 0.25f * e);
    const auto& animation = kids5_->entryEffects_[e];
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(animation->IsTransition()) << "an effect";
    // Every animation must be an MPEffectParam of the MooPlayer class, not just any effect.
    EXPECT_EQ(dynamic_cast<const MPEffectParam&>(*animation).GetClassId(), MooPlayer::kClsid);
    EXPECT_EQ(Named(animation.get()), kEntries[e]);
  }
}

TEST_F(Kids5Test, AnAnimationThatCannotBeReadLeavesItsPlaceEmpty) {
  // There are two kinds of failure here: "003" has no file, and "014" has a file that cannot be
  // read. Both leave a length of -1 and no effect at their index, while index 2 still loads, so
  // one failure does not stop the rest.
  RemoveAnimation("003");
  std::ofstream(Folder() / "014.moo") << "not an animation";
  Initialize();
  ASSERT_EQ(kids5_->entryLengths_.size(), 14u);
  for (std::size_t e : {3u, 13u}) {
    EXPECT_EQ(kids5_->entryLengths_[e], -1.0f) << kEntries[e];
    EXPECT_EQ(kids5_->entryEffects_[e], nullptr) << kEntries[e];
  }
  EXPECT_NE(kids5_->entryEffects_[2], nullptr);
}

TEST_F(Kids5Test, InitializeMakesTheAnimationsAfreshAndForgetsTheBlocks) {
  Initialize();
  // The copy keeps the first run's pointers, so comparing them after the second Initialize shows
  // whether the objects are new.
  const auto first = kids5_->entryEffects_;
  Lists lists = Even(3, 5.0f, 4.0f);
  // SetupCompositors fills blockRanges_, so the second Initialize has block state to clear.
  SetupCompositors(lists);
  ASSERT_FALSE(kids5_->blockRanges_.empty());
  Initialize();
  EXPECT_TRUE(kids5_->blockRanges_.empty());
  EXPECT_TRUE(kids5_->newTransitions_.empty());
  EXPECT_EQ(kids5_->slideIndex_, -1);
  ASSERT_EQ(kids5_->entryEffects_.size(), 14u);
  EXPECT_NE(kids5_->entryEffects_[0], first[0]) << "new objects";
  // A count of 26 would mean the second Initialize appended to the old cycle instead of rebuilding
  // it.
  EXPECT_EQ(kids5_->slideCycle_.size(), 13u) << "not 26";
}

// The sound of an animation, in the fractions of the animation that SoundFX
// keeps. Seconds as the table's s.ff times give them.
struct SoundItem {
  const char16_t* file;
  double start, fadeIn, fadeOut, end, level;
};

// Compares the items in order with the expected rows, with the times given against the unit in
// seconds, after checking that the counts match.
void ExpectSound(const std::shared_ptr<SoundFX>& sound, double unit, const std::vector<SoundItem>& items) {
  ASSERT_NE(sound, nullptr);
  ASSERT_EQ(sound->Items().size(), items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    SCOPED_TRACE("item " + std::to_string(k));
    const SoundItem& want = items[k];
    // No media limits: the whole file plays.
    const testing_support::WantedSound row = {want.file, want.start, want.fadeIn, want.fadeOut, want.end, 0, -1,
                                              want.level};
    testing_support::ExpectSoundItem(sound->Items()[k], row, unit);
  }
}

// Gives null for any parameter that is not an MPEffectParam, so such entries count as having no
// sound.
std::shared_ptr<SoundFX> SoundOf(const std::shared_ptr<destl::EffectParam>& param) {
  const auto* mp = dynamic_cast<const MPEffectParam*>(param.get());
  return mp ? mp->GetSoundFX() : nullptr;
}

TEST_F(Kids5Test, AnimationSoundsAreFractionsOfTheirUnitEveryTimeInSecondsAndFrames) {
  Initialize();
  // Levels: -6, -7.5, -9, -11 and -8 dB below full.
  const double blind = 0.251189, fallingCat = 0.177828, bird = 0.125893, skate = 0.0794328, cat = 0.158489;
  struct Case {
    std::size_t entry;
    double unit;  // seconds
    std::vector<SoundItem> items;
  };
  const Case cases[] = {
      {5, 7.0,
       {{u"roll-up-blind-2.01.mp3", 1.0, 0, 0.1, 2.16667, blind},
        {u"cat-falling-down-2.04.mp3", 1.43333, 0, 0.1, 2.0, fallingCat}}},
      {7, 6.66667, {{u"bird-2.04.mp3", 4.0, 0, 0.5, 6.5, bird}}},                    // unit 6.2
      {2, 8.33333, {{u"skateboard-slide1-1.26.mp3", 0, 0, 0.33333, 2.13333, skate}}},  // unit 8.1
      {9, 7.5, {{u"cat-tied-to-ballon-1.23.mp3", 1.06667, 0.26667, 2.0, 4.36667, cat}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kEntries[c.entry]);
    const auto sound = SoundOf(kids5_->entryEffects_[c.entry]);
    ExpectSound(sound, c.unit, c.items);
    // Each sound's folder is the style path followed by "sfx\".
    EXPECT_EQ(sound->Folder(), kids5_->StylePath(nullptr) + u"sfx\\");
  }
  // These are the nine entries with sound; the loop also checks that the other five have none.
  const std::set<std::size_t> withSound = {0, 2, 3, 4, 5, 7, 9, 10, 11};
  for (std::size_t e = 0; e < std::size(kEntries); ++e)
    EXPECT_EQ(SoundOf(kids5_->entryEffects_[e]) != nullptr, withSound.contains(e)) << kEntries[e];
}

// ---- the slides

TEST_F(Kids5Test, ThirteenSlidesInTheirCycleEachASharedTransitionWithItsSound) {
  Initialize();
  std::vector<std::string> names;
  for (const auto& slide : kids5_->slideCycle_) {
    ASSERT_NE(slide, nullptr);
    EXPECT_TRUE(slide->IsTransition());
    names.push_back(Named(slide.get()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"trans/slide-down", "trans/slide-down", "trans/slide-left",
                                             "trans/slide-down", "trans/slide-down", "trans/slide-down",
                                             "trans/slide-left", "trans/slide-up", "trans/slide-up",
                                             "trans/slide-up", "trans/slide-right", "trans/slide-up",
                                             "trans/slide-right"}));
  // The thirteen places in the cycle share four objects, one per slide name, so the set of
  // pointers holds four.
  std::set<const destl::EffectParam*> objects;
  for (const auto& slide : kids5_->slideCycle_) objects.insert(slide.get());
  EXPECT_EQ(objects.size(), 4u) << "one object per slide";

  const double level = 0.251189;  // -6 dB
  const std::map<std::string, const char16_t*> files = {{"trans/slide-down", u"slide-down-1.15.mp3"},
                                                        {"trans/slide-left", u"slide-left-short-1.23.mp3"},
                                                        {"trans/slide-right", u"slide-left-short-1.23.mp3"},
                                                        {"trans/slide-up", u"slide-up-2.01.mp3"}};
  for (std::size_t k = 0; k < names.size(); ++k) {
    SCOPED_TRACE(names[k]);
    const auto sound = SoundOf(kids5_->slideCycle_[k]);
    // Each slide's sound plays its whole file over a unit of 1 s, starting at 0 with a 0.1 fade at
    // each end.
    ExpectSound(sound, 1.0, {{files.at(names[k]), 0, 0.1, 0.1, 1.0, level}});
    EXPECT_EQ(sound->Folder(), kids5_->StylePath(nullptr) + u"sfx\\");
  }
}

}  // namespace
