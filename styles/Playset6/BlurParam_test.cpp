// The blur's parameter set as the editing timeline receives it: the transform
// it names, its five properties in their order, what an empty list and a list
// holding only the default write, the setters' ranges and copies.
#include "styles/Playset6/BlurParam.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "timeline/OutsideTransforms.h"
#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

namespace {

using destl::outside::Blur;
using destl::testing::IntValue;
using platform::des::NodeView;
using platform::des::Property;

constexpr REFERENCE_TIME kSecond = 10'000'000;

Property Int(std::u16string name, LONG value) { return {std::move(name), 0, {IntValue(value)}}; }

// A blur with nothing set writes its usual look.
const std::vector<Property> kFreshProperties = {
    Int(u"Copyright", destl::outside::kCopyright), Int(u"BrushLength", 6), Int(u"BrushInfluence", 7),
    Int(u"RayType", 0), Int(u"AnimatedBlur", 0)};

class BlurParamWriting : public destl::testing::WriterFixture {
 protected:
  // `blur` written as an effect over 1 s to 3 s on a track, as read back.
  NodeView Written(const BlurParam& blur, bool preview = false) {
    NewTimeline();
    auto track = VideoTrack(320, 240, preview);
    destl::VideoEffect effect;
    effect.SetParam(blur);
    effect.SetStart(1);
    effect.SetStop(3);
    const WriteOptions options{preview ? 1 : 0, -1};
    EXPECT_EQ(effect.Write(timeline.get(), track, &options), S_OK);
    const auto effects = WrittenTrack().effects;
    EXPECT_EQ(effects.size(), 1u);
    return effects.empty() ? NodeView{} : effects.front();
  }
};

TEST_F(BlurParamWriting, AFreshBlurNamesTheTransformAndWritesItsUsualLook) {
  const BlurParam blur;
  EXPECT_EQ(blur.GetName(), "BLUR");
  EXPECT_FALSE(blur.IsTransition());
  EXPECT_EQ(std::u16string(blur.GetCLSID()), u"{480C8E9E-3EB1-4EFE-A701-E0418D0BDB42}");

  const NodeView node = Written(blur);
  EXPECT_EQ(node.type, TIMELINE_MAJOR_TYPE_EFFECT);
  EXPECT_EQ(node.subObject, Blur::kClsid);
  EXPECT_EQ(node.properties, kFreshProperties);
  EXPECT_EQ(Written(blur, true).properties, kFreshProperties) << "a preview writes the same";
}

// Each setter on a fresh blur: a value in range is written, one outside it
// leaves the list empty (the usual value is written), and 0 alone, being the
// default, is not written at all.
TEST_F(BlurParamWriting, SettersKeepToTheirRanges) {
  struct Case {
    const char* setter;
    void (BlurParam::*set)(LONG, float);
    LONG value;
    std::u16string property;
    std::optional<LONG> written;  // none: the property is missing
  };
  const Case cases[] = {
      {"SetBrushLength", &BlurParam::SetBrushLength, -1, u"BrushLength", 6},
      {"SetBrushLength", &BlurParam::SetBrushLength, 0, u"BrushLength", std::nullopt},
      {"SetBrushLength", &BlurParam::SetBrushLength, 20, u"BrushLength", 20},
      {"SetBrushLength", &BlurParam::SetBrushLength, 21, u"BrushLength", 6},
      {"SetBrushInfluence", &BlurParam::SetBrushInfluence, -1, u"BrushInfluence", 7},
      {"SetBrushInfluence", &BlurParam::SetBrushInfluence, 0, u"BrushInfluence", std::nullopt},
      {"SetBrushInfluence", &BlurParam::SetBrushInfluence, 10, u"BrushInfluence", 10},
      {"SetBrushInfluence", &BlurParam::SetBrushInfluence, 11, u"BrushInfluence", 7},
      {"SetRayType", &BlurParam::SetRayType, -1, u"RayType", 0},
      {"SetRayType", &BlurParam::SetRayType, 0, u"RayType", std::nullopt},
      {"SetRayType", &BlurParam::SetRayType, 2, u"RayType", 2},
      {"SetRayType", &BlurParam::SetRayType, 3, u"RayType", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setter) + "(" + std::to_string(c.value) + ")");
    BlurParam blur;
    (blur.*c.set)(c.value, 0.0f);
    std::vector<Property> want;
    for (const Property& p : kFreshProperties) {
      if (p.name != c.property) want.push_back(p);
      else if (c.written) want.push_back(Int(p.name, *c.written));
    }
    EXPECT_EQ(Written(blur).properties, want);
  }
}

TEST_F(BlurParamWriting, KeyframesRunInTimeAndASetterAtTimeZeroStartsAfresh) {
  BlurParam blur;
  blur.SetBrushLength(3, 0.0f);
  blur.SetBrushLength(4, 1.5f);
  blur.SetBrushLength(21, 2.0f);  // out of range: no keyframe
  blur.SetBrushLength(5, 2.5f);
  blur.SetRayType(1, 0.5f);  // written at 0 as the first value, whatever its time
  blur.SetRayType(2, 1.0f);
  std::vector<Property> want = kFreshProperties;
  want[1] = {u"BrushLength", 0, {IntValue(3), IntValue(4, 15 * kSecond / 10), IntValue(5, 25 * kSecond / 10)}};
  want[3] = {u"RayType", 0, {IntValue(1), IntValue(2, kSecond)}};
  EXPECT_EQ(Written(blur).properties, want);

  blur.SetBrushLength(9, 0.0f);
  blur.SetRayType(2, 0.0f);
  want[1] = Int(u"BrushLength", 9);
  want[3] = Int(u"RayType", 2);
  EXPECT_EQ(Written(blur).properties, want) << "each list holds one keyframe again";
}

TEST_F(BlurParamWriting, ACopyIsABlurOfItsOwn) {
  BlurParam blur;
  blur.SetBrushLength(12, 0.0f);
  blur.SetBrushInfluence(3, 0.0f);
  const std::unique_ptr<destl::EffectParam> copy = blur.Clone();
  const auto* copied = dynamic_cast<const BlurParam*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetName(), "BLUR");
  EXPECT_EQ(std::u16string(copied->GetCLSID()), std::u16string(blur.GetCLSID()));

  blur.SetBrushLength(1, 0.0f);
  std::vector<Property> want = kFreshProperties;
  want[1] = Int(u"BrushLength", 12);
  want[2] = Int(u"BrushInfluence", 3);
  EXPECT_EQ(Written(*copied).properties, want) << "the copy keeps the lists as they were";
}

}  // namespace
