/*
 * Tests VideoEffect with LevelParam sets on the fixture's video track. It covers transitions with
 * and without swapped inputs, an effect with no class id, each early exit from Write, copies
 * holding separate sets, and a set that is handed over rather than cloned.
 */
#include "timeline/VideoEffect.h"

#include <gtest/gtest.h>

#include "timeline/testing/WriterFixture.h"

namespace destl {
namespace {

using namespace destl::testing;

const WriteOptions kFull{0, -1};

// SetParam from a reference clones, so the returned effect owns its own set.
VideoEffect Timed(const EffectParam& param, float start, float stop, bool swap = false) {
  VideoEffect effect;
  effect.SetParam(param);
  effect.SetStart(start);
  effect.SetStop(stop);
  effect.SetSwapInputs(swap);
  return effect;
}

class EffectWriting : public WriterFixture {};

TEST_F(EffectWriting, TransitionsWithAndWithoutSwappedInputs) {
  auto track = VideoTrack(320, 240);
  const LevelParam fade(kFadeClsid, true, 4);
  // The swapped transition spans 4 s to 5 s; the next one is written unswapped.
  EXPECT_EQ(Timed(fade, 4, 5, true).Write(timeline.get(), track, &kFull), S_OK);
  EXPECT_EQ(Timed(fade, 8, 9.5f).Write(timeline.get(), track, &kFull), S_OK);

  const auto written = WrittenTrack();
  EXPECT_TRUE(written.effects.empty());
  ASSERT_EQ(written.transitions.size(), 2u);
  const NodeView& swapped = written.transitions[0];
  EXPECT_EQ(swapped.type, TIMELINE_MAJOR_TYPE_TRANSITION);
  EXPECT_TRUE(swapped.swapInputs);
  EXPECT_EQ(swapped.start, 4 * kSecond);
  EXPECT_EQ(swapped.stop, 5 * kSecond);
  EXPECT_EQ(platform::GuidToWide(swapped.subObject), kFadeClsid);
  EXPECT_EQ(swapped.properties, LevelParam::Written(4));
  EXPECT_FALSE(written.transitions[1].swapInputs);
  // A stop of 9.5 s is written as 95,000,000 100-ns units.
  EXPECT_EQ(written.transitions[1].stop, 95'000'000);
}

TEST_F(EffectWriting, AnEffectWithoutClassStillGetsItsTimesAndProperties) {
  auto track = VideoTrack(320, 240);
  EXPECT_EQ(Timed(LevelParam(u"", false, 9), 1, 2).Write(timeline.get(), track, &kFull), S_OK);
  const auto effects = WrittenTrack().effects;
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].type, TIMELINE_MAJOR_TYPE_EFFECT);
  // No class id, so SetSubObjectGUIDB is skipped and the sub-object stays GUID_NULL.
  EXPECT_EQ(effects[0].subObject, GUID_NULL);
  EXPECT_EQ(effects[0].start, kSecond);
  EXPECT_EQ(effects[0].stop, 2 * kSecond);
  EXPECT_EQ(effects[0].properties, LevelParam::Written(9));
}

TEST_F(EffectWriting, WhatEndsAnEffectsWrite) {
  auto track = VideoTrack(320, 240);
  // With no set, Write returns before creating a node. The timeline check comes first, so the null
  // timeline below gives E_POINTER even with a set.
  EXPECT_EQ(VideoEffect().Write(timeline.get(), track, &kFull), E_FAIL) << "no parameter set";
  // The base set's node is created and attached before its apply reports E_NOTIMPL.
  EXPECT_EQ(Timed(EffectParam(), 0, 1).Write(timeline.get(), track, &kFull), E_NOTIMPL) << "the base set";
  EXPECT_EQ(Timed(EffectParam(), 0, 1).Write(nullptr, track, &kFull), E_POINTER);

  // The failed TransAdd leaves the transition node off the track.
  platform::fault::FailNext("IAMTimelineTransable::TransAdd", E_INVALIDARG);
  EXPECT_EQ(Timed(LevelParam(kFadeClsid, true, 1), 0, 1).Write(timeline.get(), track, &kFull), E_INVALIDARG);
  // This failure comes in ApplyParam, before times or properties are set.
  platform::fault::FailNext("IAMTimelineGroup::GetOutputFPS", E_UNEXPECTED);
  EXPECT_EQ(Timed(LevelParam(u"", false, 1), 0, 1).Write(timeline.get(), track, &kFull), E_UNEXPECTED);
  // A class id that does not parse fails at SetSubObjectGUIDB.
  EXPECT_EQ(Timed(LevelParam(u"{not a class}", false, 1), 0, 1).Write(timeline.get(), track, &kFull),
            CO_E_CLASSSTRING);

  // The base set's node and the nodes whose properties were never written stay.
  const auto written = WrittenTrack();
  // Three effects are left on the track: the base set's, the one stopped by the frame-rate
  // failure, and the one with the bad class id. All were attached before failing, and none got
  // properties.
  EXPECT_EQ(written.effects.size(), 3u);
  EXPECT_TRUE(written.transitions.empty());
  for (const auto& effect : written.effects) EXPECT_FALSE(effect.hasPropertySetter);
}

TEST(VideoEffectCopies, HoldTheirOwnParameterSets) {
  VideoEffect original = Timed(LevelParam(kFadeClsid, true, 2), 1, 2, true);
  VideoEffect copy = original;
  ASSERT_NE(copy.GetParam(), nullptr);
  // The copy constructor clones the set, so the pointers differ.
  EXPECT_NE(copy.GetParam(), original.GetParam());
  EXPECT_TRUE(copy.GetParam()->IsTransition());
  EXPECT_TRUE(copy.GetSwapInputs());
  EXPECT_EQ(copy.GetStop(), 2.0f);
  // Assigning a default effect empties the copy's set and leaves the original's in place.
  copy = VideoEffect();
  EXPECT_EQ(copy.GetParam(), nullptr);
  EXPECT_NE(original.GetParam(), nullptr);
}

// A parameter set handed over is kept as it is and writes as its clone does.
TEST_F(EffectWriting, AHandedOverParameterSetIsKeptItself) {
  // Moved in, so the effect keeps this very object instead of a clone.
  auto owned = std::make_unique<LevelParam>(kFadeClsid, false, 3);
  const EffectParam* raw = owned.get();
  VideoEffect effect;
  EXPECT_TRUE(effect.SetParam(std::move(owned)));
  EXPECT_EQ(effect.GetParam(), raw);
  // Start stays at its default of 0, so both effects span 0 s to 1 s.
  effect.SetStop(1);
  auto track = VideoTrack(320, 240);
  EXPECT_EQ(effect.Write(timeline.get(), track, &kFull), S_OK);
  EXPECT_EQ(Timed(LevelParam(kFadeClsid, false, 3), 0, 1).Write(timeline.get(), track, &kFull), S_OK);
  const auto effects = WrittenTrack().effects;
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].properties, effects[1].properties);
  EXPECT_EQ(effects[0].properties, LevelParam::Written(3));
}

}  // namespace
}  // namespace destl
