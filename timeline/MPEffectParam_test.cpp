/*
 * Checks MPEffectParam against the timeline of WriterFixture: the order and values of written
 * properties, the picture transform's extras, the constructors' standard properties, relative
 * ranges and keyframe timing, what happens when reads fail, where child effects land, the
 * composition search, copying and sound placement. Written nodes are read back as property lists
 * and compared whole, so each expectation also fixes the write order.
 */
#include "timeline/MPEffectParam.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/ScopedCodePages.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

namespace {

using destl::outside::kCopyright;
using destl::outside::PictureRenderer;
using namespace destl::testing;

// Two transform class ids with no special handling in MPEffectParam, used as the effect and as its
// children.
constexpr CLSID kTransform = destl::clsids::kTransformAA478761;
constexpr CLSID kChildClass = destl::clsids::kTransform63D853E0;
// Full-quality writing without the 16:9 code, so a picture transform gets 4:3.
const WriteOptions kFull{0, -1};

// A mapping over the given input and output ranges; `type` is passed through as it stands.
ParamMapping Mapping(LONG type, double inMin, double inMax, double outMin, double outMax) {
  ParamMapping mapping;
  mapping.Set(type, inMin, inMax, outMin, outMax);
  return mapping;
}

// A property with the given values, leaving its second field at 0.
Property Prop(std::u16string name, std::vector<PropertyValue> values) {
  return {std::move(name), 0, std::move(values)};
}

std::vector<std::u16string> NamesOf(const std::vector<Property>& properties) {
  std::vector<std::u16string> names;
  for (const Property& p : properties) names.push_back(p.name);
  return names;
}

class MPEffectParamTest : public WriterFixture {
 protected:
  // An effect node over (start, stop) seconds, outside any track.
  ComPtr<IAMTimelineObj> EffectNode(double start, double stop) {
    auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
    EXPECT_EQ(node->SetStartStop2(start, stop), S_OK);
    return node;
  }
  // The node's properties after `param` wrote them.
  std::vector<Property> Written(MPEffectParam param, double start = 2, double stop = 4,
                                const WriteOptions& options = kFull) {
    auto node = EffectNode(start, stop);
    EXPECT_EQ(param.ApplyWithOptions(timeline.get(), nullptr, node.get(), &options), S_OK);
    return platform::des::ReadNode(node.get()).properties;
  }
};

TEST_F(MPEffectParamTest, WritesEveryKindOfValueInItsOrder) {
  // Fixes the code pages so that converting the narrow Caption text gives a known result.
  testing_support::ScopedCodePages pages(1252, 932);
  VideoOutput(720, 576);
  MPEffectParam param(kTransform, MPEffectParam::kEffect);
  param.SetInt("B", 2);
  param.SetLong("A", 1);
  param.SetFloat("Zoom", 0.5f);
  param.SetFloat("Alpha", 0.25f);
  param.SetDouble("Scale", 1);
  param.SetDouble("Angle", 90);
  param.SetString("Caption", "caf\xE9");
  param.SetWideString("Wide", u"\u65E5\u672C");
  param.SetInt("A", 5);  // replaces
  // Fade's mapping also applies to the keyframe property of that name; Zoom's is integral and
  // turns 0.5 into 288 at 720 by 576; Scale's maps 1 onto 20.
  param.SetMappings(
      {{"Zoom", Mapping(3, 0, 1, 0, 1)}, {"Scale", Mapping(1, 0, 1, 10, 20)}, {"Fade", Mapping(2, 0, 1, 0, 1)}});

  // Four properties of four types; each keyframe below gives their values in this order.
  ParamKeyframes block({{"Fade", 'f'}, {"Frame", 'l'}, {"Label", 's'}, {"Depth", 'd'}});
  block.AddJumpKeyframe(0, {0.0f, 1, "one", 0.5});
  block.AddInterpolatedKeyframe(0.5f, {0.5f, 2, "two", 1.5});
  block.AddInterpolatedKeyframe(1, {1.0f, 3, "three", 2.5});
  param.AddKeyframes(block);
  param.AddKeyframes(ParamKeyframes('f', {"Empty"}));  // no keyframes: nothing written

  // Standard properties first, then each map in name order, then the blocks; Progress ends at
  // 20,000,000, the two-second span.
  const std::vector<Property> want = {
      Prop(u"Copyright", {IntValue(kCopyright)}),
      Prop(u"Duration", {DoubleValue(2)}),
      Prop(u"Progress", {DoubleValue(0), DoubleValue(1, 20'000'000, true)}),
      Prop(u"A", {IntValue(5)}),
      Prop(u"B", {IntValue(2)}),
      Prop(u"Alpha", {FloatValue(0.25f)}),
      Prop(u"Zoom", {IntValue(288)}),
      Prop(u"Angle", {DoubleValue(90)}),
      Prop(u"Scale", {DoubleValue(20)}),
      Prop(u"Caption", {TextValue(u"caf\u00E9")}),
      Prop(u"Wide", {TextValue(u"\u65E5\u672C")}),
      Prop(u"Fade", {IntValue(0), IntValue(360, 10'000'000, true), IntValue(720, 20'000'000, true)}),
      Prop(u"Frame", {IntValue(1), IntValue(2, 10'000'000, true), IntValue(3, 20'000'000, true)}),
      Prop(u"Label", {TextValue(u"one"), TextValue(u"two", 10'000'000), TextValue(u"three", 20'000'000)}),
      Prop(u"Depth", {DoubleValue(0.5), DoubleValue(1.5, 10'000'000, true), DoubleValue(2.5, 20'000'000, true)}),
  };
  EXPECT_EQ(Written(param), want);
}

TEST_F(MPEffectParamTest, ThePictureTransformGetsItsFileQualityAndAspect) {
  struct Case {
    const char* name;
    WriteOptions options;
    bool ownPictureFile;
    std::vector<Property> want;
  };
  // 4/3 as a float, the aspect written whenever the aspect code is not 1.
  const std::vector<Property> withFile43 = {Prop(u"PictureFile", {TextValue(u"/p.png")}),
                                            Prop(u"Quality", {IntValue(1)}),
                                            Prop(u"AspectRatio", {FloatValue(1.3333334f)})};
  const Case cases[] = {
      {"full quality, 4:3", {0, -1}, false, withFile43},
      {"full quality, 16:9",
       {0, 1},
       false,
       {Prop(u"PictureFile", {TextValue(u"/p.png")}), Prop(u"Quality", {IntValue(1)}),
        Prop(u"AspectRatio", {FloatValue(1.7777778f)})}},
      {"preview",
       {1, -1},
       false,
       {Prop(u"PictureFile", {TextValue(u"/p.png")}), Prop(u"Quality", {IntValue(0)}),
        Prop(u"AspectRatio", {FloatValue(1.3333334f)})}},
      {"a preview field whose low byte is 0 is no preview", {0x100, -1}, false, withFile43},
      {"a PictureFile string of its own wins",
       {0, -1},
       true,
       {Prop(u"Quality", {IntValue(1)}), Prop(u"AspectRatio", {FloatValue(1.3333334f)}),
        Prop(u"PictureFile", {TextValue(u"/own.png")})}},
  };
  VideoOutput(320, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MPEffectParam picture(PictureRenderer::kClsid, MPEffectParam::kPlainEffect);
    picture.SetFileName(u"/p.png");
    // The caller's own PictureFile suppresses the file name and is written after the picture
    // properties, with the other strings.
    if (c.ownPictureFile) picture.SetString("PictureFile", "/own.png");
    EXPECT_EQ(Written(picture, 0, 1, c.options), c.want);
  }
  // Without a file name or a string of its own, only quality and aspect are written.
  EXPECT_EQ(NamesOf(Written(MPEffectParam(PictureRenderer::kClsid, MPEffectParam::kPlainEffect))),
            (std::vector<std::u16string>{u"Quality", u"AspectRatio"}))
      << "no file name, no PictureFile";
}

TEST_F(MPEffectParamTest, TheConstructorsChooseTheStandardProperties) {
  struct Case {
    const char* name;
    MPEffectParam param;
    bool transition;
    std::vector<std::u16string> want;
    LONG copyright = kCopyright;  // when sent
  };
  // The first three go through the class table, the rest through the kind and full constructors.
  const Case cases[] = {
      {"a class with a row", MPEffectParam(destl::outside::TextRenderer::kClsid), false, {u"Copyright"}},
      {"a class without a row", MPEffectParam(destl::clsids::kGPUDrivenEffects), false, {}},
      {"a row that sends nothing", MPEffectParam(destl::outside::PicturePaste::kClsid), false, {}},
      {"kind 0", MPEffectParam(kTransform, 0), false, {u"Copyright", u"Duration", u"Progress"}},
      {"kind 1", MPEffectParam(kTransform, 1), true, {u"Copyright", u"Duration", u"Progress"}},
      {"kind 2", MPEffectParam(kTransform, 2), false, {}},
      {"kind 3", MPEffectParam(kTransform, 3), true, {}},
      {"all chosen", MPEffectParam(kTransform, 1, true, false, 77), true, {u"Copyright", u"Progress"}, 77},
      {"copyright 0 is the fixed value",
       MPEffectParam(kTransform, 0, false, true, 0),
       false,
       {u"Copyright", u"Duration"}},
      {"copyright -1 sends none", MPEffectParam(kTransform, 0, false, false, -1), false, {}},
  };
  VideoOutput(320, 240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.param.IsTransition(), c.transition);
    const std::vector<Property> written = Written(c.param);
    EXPECT_EQ(NamesOf(written), c.want);
    if (!written.empty() && written[0].name == u"Copyright") {
      EXPECT_EQ(written[0].values.at(0).integer, c.copyright);
    }
  }
  const MPEffectParam text(destl::outside::TextRenderer::kClsid);
  // Both the CLSID text and the name are the braced text form of the class id.
  EXPECT_EQ(text.GetCLSID().View(), u"{AA478771-468A-41AB-9D97-263B6580FE8C}");
  EXPECT_EQ(text.GetName(), "{AA478771-468A-41AB-9D97-263B6580FE8C}");
  EXPECT_EQ(text.GetClassId(), destl::outside::TextRenderer::kClsid);
  // Kinds outside 0 to 3 throw from the constructor.
  EXPECT_THROW(MPEffectParam(kTransform, 4), std::invalid_argument);
  EXPECT_THROW(MPEffectParam(kTransform, -1), std::invalid_argument);
}

TEST_F(MPEffectParamTest, TheRelativeRangeMovesTheNodeAndTimesItsValues) {
  VideoOutput(320, 240);
  MPEffectParam param(kTransform, MPEffectParam::kEffect);
  param.SetRelativeRange(0.25, 0.75);
  // Range (0.25, 0.75) over (4, 8) s moves the node to (5, 7) and makes Duration 2.
  auto node = EffectNode(4, 8);
  EXPECT_EQ(param.ApplyWithOptions(timeline.get(), nullptr, node.get(), &kFull), S_OK);
  const auto view = platform::des::ReadNode(node.get());
  EXPECT_EQ(view.start, 5 * kSecond);
  EXPECT_EQ(view.stop, 7 * kSecond);
  ASSERT_EQ(view.properties.size(), 3u);
  EXPECT_EQ(view.properties[1], Prop(u"Duration", {DoubleValue(2)}));
  EXPECT_EQ(view.properties[2], Prop(u"Progress", {DoubleValue(0), DoubleValue(1, 20'000'000, true)}));
}

TEST_F(MPEffectParamTest, BlockTimesAreFractionsOfTheSpanOrSecondsAndTheFirstIsAlwaysAtZero) {
  VideoOutput(320, 240);
  for (bool seconds : {false, true}) {
    SCOPED_TRACE(seconds ? "seconds" : "fractions");
    ParamKeyframes block('l', {"Step"});
    block.SetTimesInSeconds(seconds);
    block.AddJumpKeyframe(0.25f, {1});
    block.AddInterpolatedKeyframe(0.5f, {2});
    block.AddJumpKeyframe(3, {3});
    MPEffectParam param(kTransform, MPEffectParam::kPlainEffect);
    param.AddKeyframes(block);
    // As fractions the unit is the two-second span; in seconds it is one second.
    const REFERENCE_TIME unit = seconds ? kSecond : 2 * kSecond;
    // The first keyframe lands at 0 despite its time of 0.25; the last, at 3, lies past the span
    // and is still written at three times the unit; the jump keyframe carries no interpolation
    // flag.
    EXPECT_EQ(
        Written(param, 10, 12),
        (std::vector<Property>{Prop(u"Step", {IntValue(1), IntValue(2, unit / 2, true), IntValue(3, 3 * unit)})}));
  }
}

TEST_F(MPEffectParamTest, ReadsThatFailLeaveSizesAndSpanAtZero) {
  VideoOutput(720, 576);
  MPEffectParam param(kTransform, MPEffectParam::kEffect);
  param.SetFloat("Zoom", 0.5f);
  param.SetMappings({{"Zoom", Mapping(2, 0, 1, 0, 1)}});
  param.SetRelativeRange(0.5, 1);

  // Without the group's media type there is no output size, so the Zoom mapping maps onto 0.
  platform::fault::FailNext("IAMTimelineGroup::GetMediaType", E_FAIL);
  EXPECT_EQ(Written(param).back(), Prop(u"Zoom", {IntValue(0)})) << "no output size: mapped onto 0";

  auto node = EffectNode(2, 4);
  // With the span unreadable the node is not moved and the duration counts as 0.
  platform::fault::FailNext("IAMTimelineObj::GetStartStop2", E_FAIL);
  EXPECT_EQ(param.ApplyWithOptions(timeline.get(), nullptr, node.get(), &kFull), S_OK);
  const auto view = platform::des::ReadNode(node.get());
  EXPECT_EQ(view.start, 2 * kSecond) << "the node keeps its times";
  EXPECT_EQ(view.stop, 4 * kSecond);
  EXPECT_EQ(view.properties.at(1), Prop(u"Duration", {DoubleValue(0)}));
  // Both Progress keys now share time 0.
  EXPECT_EQ(view.properties.at(2), Prop(u"Progress", {DoubleValue(0), DoubleValue(1, 0, true)}));
}

// A video output whose group holds an outer composition, an inner one inside
// it and a track inside that.
class ChildEffectsTest : public MPEffectParamTest {
 protected:
  // Layer adds each node into the one before, so the track sits two compositions below the group.
  void SetUp() override {
    MPEffectParamTest::SetUp();
    auto group = VideoOutput(720, 576);
    outer = Node(TIMELINE_MAJOR_TYPE_COMPOSITE);
    ASSERT_EQ(group->VTrackInsBefore(outer.get(), -1), S_OK);
    inner = Layer(outer.get(), TIMELINE_MAJOR_TYPE_COMPOSITE);
    track = Layer(inner.get(), TIMELINE_MAJOR_TYPE_TRACK);
  }
  void TearDown() override {
    // Drops the test's node references before the base fixture tears down.
    track.reset();
    inner.reset();
    outer.reset();
    MPEffectParamTest::TearDown();
  }

  // `param` over (2, 4) s on the track, as a timed effect writes it.
  void WriteOnTrack(const MPEffectParam& param) {
    destl::VideoEffect effect;
    effect.SetParam(param);
    effect.SetStart(2);
    effect.SetStop(4);
    EXPECT_EQ(effect.Write(timeline.get(), track.get(), &kFull), S_OK);
  }

  // A plain child effect told apart by its Level value.
  static MPEffectParam Child(LONG level, const CLSID& clsid = kChildClass) {
    MPEffectParam child(clsid, MPEffectParam::kPlainEffect);
    child.SetInt("Level", level);
    return child;
  }

  ComPtr<IAMTimelineObj> outer, inner, track;
};

TEST_F(ChildEffectsTest, ATransitionsChildrenGoIntoTheCompositionOfItsTrackOverItsWholeSpan) {
  MPEffectParam transition(kTransform, MPEffectParam::kPlainTransition);
  // The transition itself will run over (3, 4) s, but its children use the whole (2, 4).
  transition.SetRelativeRange(0.5, 1);
  transition.AddChild(Child(1));
  MPEffectParam second = Child(2, destl::clsids::kTransformC6152B27);
  // A grandchild under an effect child.
  second.AddChild(Child(3));
  transition.AddChild(second);
  WriteOnTrack(transition);

  const auto tree = platform::des::ReadNode(inner.get());
  // The second child is an effect: its own child goes where it sits itself.
  ASSERT_EQ(tree.effects.size(), 3u);
  // The children land in the inner composition in the order written: child 1, the second child,
  // then the second child's own child.
  EXPECT_EQ(tree.effects[0].subObject, kChildClass);
  EXPECT_EQ(tree.effects[0].start, 2 * kSecond);
  EXPECT_EQ(tree.effects[0].stop, 4 * kSecond);
  EXPECT_EQ(tree.effects[0].properties, (std::vector<Property>{Prop(u"Level", {IntValue(1)})}));
  EXPECT_EQ(tree.effects[1].subObject, destl::clsids::kTransformC6152B27);
  EXPECT_EQ(tree.effects[1].properties, (std::vector<Property>{Prop(u"Level", {IntValue(2)})}));
  EXPECT_EQ(tree.effects[2].properties, (std::vector<Property>{Prop(u"Level", {IntValue(3)})}));
  EXPECT_EQ(tree.effects[2].start, 2 * kSecond);
  const auto& trackView = tree.layers.at(0);
  EXPECT_TRUE(trackView.effects.empty());
  ASSERT_EQ(trackView.transitions.size(), 1u);
  EXPECT_EQ(trackView.transitions[0].start, 3 * kSecond) << "the transition itself runs over its relative range";
  // The search stops at the innermost composition holding the track; nothing reaches the outer
  // one.
  EXPECT_TRUE(platform::des::ReadNode(outer.get()).effects.empty());
}

TEST_F(ChildEffectsTest, AnEffectsChildrenGoOnItsHostAndAChildWithoutNodeIsLeftOut) {
  MPEffectParam effect(kTransform, MPEffectParam::kPlainEffect);
  MPEffectParam lost = Child(1);
  lost.AddChild(Child(9));
  effect.AddChild(lost);
  effect.AddChild(Child(2));
  // The effect's own node is made first; the first child's fails.
  platform::fault::Inject(
      {.call = "IAMTimeline::CreateEmptyNode", .code = E_OUTOFMEMORY, .skip = 1, .count = 1, .subject = "EFFECT"});
  // Skipping one spares the effect's own node; the first child's CreateEmptyNode then fails, so
  // neither it nor its Level 9 child appears.
  WriteOnTrack(effect);

  const auto effects = platform::des::ReadNode(track.get()).effects;
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].subObject, kTransform);
  EXPECT_EQ(effects[1].properties, (std::vector<Property>{Prop(u"Level", {IntValue(2)})}));
  // An effect's children go on its host, the track, never into the composition.
  EXPECT_TRUE(platform::des::ReadNode(inner.get()).effects.empty());
}

TEST_F(ChildEffectsTest, FindEnclosingCompositionSearchesNestedCompositions) {
  CComPtr<IAMTimelineObj> groupNode;
  ASSERT_EQ(timeline->GetGroup(&groupNode, 0), S_OK);
  CComQIPtr<IAMTimelineComp> groupComposition(groupNode.p);
  CComQIPtr<IAMTimelineComp> innerComposition(inner.get());

  // The track is found under the inner composition, and the inner composition under the outer one.
  EXPECT_EQ(MPEffectParam::FindEnclosingComposition(groupComposition, track.get()), innerComposition);
  EXPECT_EQ(MPEffectParam::FindEnclosingComposition(groupComposition, inner.get()),
            CComQIPtr<IAMTimelineComp>(outer.get()));
  // The search only looks downward: the outer composition is not inside the inner one.
  EXPECT_EQ(MPEffectParam::FindEnclosingComposition(innerComposition, outer.get()), nullptr);

  platform::fault::Inject(
      {.call = "IAMTimelineComp::GetNextVTrack", .code = E_FAIL, .skip = 0, .count = -1, .subject = {}});
  // With every track enumeration failing no level can match, so nothing is found.
  EXPECT_EQ(MPEffectParam::FindEnclosingComposition(groupComposition, track.get()), nullptr);
  platform::fault::Reset();

  // A transition whose composition cannot be found keeps its children on its track.
  MPEffectParam transition(kTransform, MPEffectParam::kPlainTransition);
  transition.AddChild(Child(1));
  platform::fault::Inject(
      {.call = "IAMTimelineComp::GetCountOfType", .code = E_FAIL, .skip = 0, .count = -1, .subject = {}});
  // A failed composition count ends the search, so the transition's child stays on the track.
  WriteOnTrack(transition);
  platform::fault::Reset();
  EXPECT_EQ(platform::des::ReadNode(track.get()).effects.size(), 1u);
  EXPECT_TRUE(platform::des::ReadNode(inner.get()).effects.empty());
}

// ---- copies and sound effects

constexpr SoundFX::Row kWhoosh[] = {{u"whoosh.wav", 0, 0, 0, 1, 0, -1, 0, 1}};

TEST(MPEffectParamCopies, CloneSharesTheSoundEffectsAndCopiesTheRest) {
  MPEffectParam original(kTransform, MPEffectParam::kEffect);
  original.AttachSoundFX(SoundFX::Create(u"", 1, kWhoosh));
  original.SetFileName(u"/p.png");
  original.AddChild(MPEffectParam(kChildClass));
  const std::unique_ptr<destl::EffectParam> clone = original.Clone();
  const auto* copy = dynamic_cast<const MPEffectParam*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetSoundFX(), original.GetSoundFX());
  // Exactly two owners: the original and its clone hold the same sound set.
  EXPECT_EQ(original.GetSoundFX().use_count(), 2);
  EXPECT_EQ(copy->GetFileName().View(), u"/p.png");
  EXPECT_TRUE(copy->IsTransition() == original.IsTransition());

  // The base with a file name also clones to its own type.
  destl::FileEffectParam file;
  file.SetFileName(u"/f.png");
  const auto fileClone = file.Clone();
  ASSERT_NE(dynamic_cast<const destl::FileEffectParam*>(fileClone.get()), nullptr);
}

TEST(MPEffectParamSounds, TheSetPlacesItsSoundsInItsRangeAndItsChildrenOverTheWholeSpan) {
  constexpr SoundFX::Row kChime[] = {{u"chime.wav", 0, 0, 0, 1, 0, -1, 0, 1}};
  MPEffectParam parent(kTransform, MPEffectParam::kEffect);
  // Only the parent's own sounds follow its range (0.5, 1) of (10, 14), starting at 12.
  parent.SetRelativeRange(0.5, 1);
  parent.AttachSoundFX(SoundFX::Create(u"", 1, kWhoosh));
  MPEffectParam child(kChildClass);
  child.AttachSoundFX(SoundFX::Create(u"", 1, kChime));
  MPEffectParam silent(kChildClass);
  // A child without sounds still passes the span on to its own child.
  silent.AddChild(child);
  parent.AddChild(silent);

  std::vector<destl::SrcClip> clips;
  // Limit 13 cuts both clips, whatever time they start at.
  parent.PlaceSoundFX(clips, 10, 14, 13);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].GetName().View(), u"whoosh.wav");
  EXPECT_EQ(clips[0].GetTimelineIn(), 12.0f);
  EXPECT_EQ(clips[0].GetTimelineOut(), 13.0f) << "cut at the limit";
  EXPECT_EQ(clips[1].GetName().View(), u"chime.wav");
  // The grandchild's chime starts at 10: children ignore the parent's relative range.
  EXPECT_EQ(clips[1].GetTimelineIn(), 10.0f);
  EXPECT_EQ(clips[1].GetTimelineOut(), 13.0f);

  std::vector<destl::SrcClip> none;
  // Without sounds anywhere nothing is placed.
  MPEffectParam(kTransform).PlaceSoundFX(none, 0, 1, 10);
  EXPECT_TRUE(none.empty());
}

}  // namespace
