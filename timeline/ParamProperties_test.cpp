/*
 * Tests that properties written through ParamProperties reach the node through its property
 * setter, in order and with their times and jump or ramp flags. They also check that keyframe
 * lists are reduced against a default before writing, and that the output frame size is read only
 * from a well-formed video format. A fixture builds the editing services objects, and ReadNode
 * reads back what an effect node carries. The result is compared against PropertyValue records
 * built by the small helpers.
 */
#include "timeline/ParamProperties.h"

#include <gtest/gtest.h>

#include "platform/des/testing/DesFixture.h"
#include "timeline/OutputFrameSize.h"
#include "timeline/TransKeyframe.h"

namespace destl {
namespace {

using platform::des::Property;
using platform::des::PropertyValue;
using platform::des::ReadNode;
using platform::des::testing::kSecond;

// Expected-value helpers: each fills only the field its type uses, with a jump at time 0 unless
// told otherwise.
PropertyValue Int(LONG v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_I4, v, 0, {}, t, interpolate};
}
PropertyValue Float(float v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_R4, 0, v, {}, t, interpolate};
}
PropertyValue Double(double v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_R8, 0, v, {}, t, interpolate};
}
PropertyValue Text(std::u16string v, REFERENCE_TIME t = 0) { return PropertyValue{VT_BSTR, 0, 0, std::move(v), t, false}; }

class ParamPropertiesTest : public platform::des::testing::DesFixture {
 protected:
  void SetUp() override {
    DesFixture::SetUp();
    effect = Node(TIMELINE_MAJOR_TYPE_EFFECT);
  }
  void TearDown() override {
    effect.reset();
    DesFixture::TearDown();
  }

  platform::des::testing::ComPtr<IAMTimelineObj> effect;
};

TEST_F(ParamPropertiesTest, NothingWrittenLeavesTheNodeWithoutPropertySetter) {
  {
    ParamProperties properties(effect.get());
    properties.Commit();
  }
  EXPECT_FALSE(ReadNode(effect.get()).hasPropertySetter);
}

TEST_F(ParamPropertiesTest, PropertiesArriveInOrderWithTheirTimedValues) {
  ParamProperties properties(effect.get());
  properties.SetInt(u"KeyType", 3);
  properties.SetFloat(u"Progress", 0.5f);
  properties.SetDouble(u"Vol", 0.0);
  // Value times are relative to the node's start; this one ramps from 0 at time 0 to 1 at two
  // seconds, then jumps to 0.25 at three.
  properties.AddDouble(2 * kSecond, 1.0, true);
  properties.AddDouble(3 * kSecond, 0.25, false);
  properties.SetBstr(u"irisStyle", u"PLUS");
  properties.AddBstr(kSecond, u"STAR", false);
  properties.Commit();

  const auto node = ReadNode(effect.get());
  ASSERT_TRUE(node.hasPropertySetter);
  const std::vector<Property> expected = {
      {u"KeyType", 0, {Int(3)}},
      {u"Progress", 0, {Float(0.5f)}},
      {u"Vol", 0, {Double(0), Double(1, 2 * kSecond, true), Double(0.25, 3 * kSecond)}},
      {u"irisStyle", 0, {Text(u"PLUS"), Text(u"STAR", kSecond)}},
  };
  EXPECT_EQ(node.properties, expected);
}

TEST_F(ParamPropertiesTest, ManyValuesOfOnePropertyAreAllDelivered) {
  ParamProperties properties(effect.get());
  properties.SetInt(u"Frame", 0);
  // 599 added values plus the first exceed the initial capacity several times, checking that
  // growth keeps every entry.
  for (LONG i = 1; i < 600; ++i) properties.AddInt(i * kSecond, i, true);
  properties.Commit();

  const auto node = ReadNode(effect.get());
  ASSERT_EQ(node.properties.size(), 1u);
  ASSERT_EQ(node.properties[0].values.size(), 600u);
  EXPECT_EQ(node.properties[0].values[599], Int(599, 599 * kSecond, true));
}

TEST_F(ParamPropertiesTest, WithoutPropertySetterNothingIsDelivered) {
  // Making the creation of the property setter fail leaves the object with no setter to deliver
  // to.
  platform::fault::FailNext("CoCreateInstance", REGDB_E_CLASSNOTREG, platform::GuidToString(CLSID_PropertySetter));
  ParamProperties properties(effect.get());
  properties.SetBstr(u"Name", u"text");
  // The pending property cannot be delivered, so Flush reports E_POINTER.
  EXPECT_EQ(properties.Flush(), E_POINTER);
  properties.Commit();
  EXPECT_FALSE(ReadNode(effect.get()).hasPropertySetter);
}

TEST_F(ParamPropertiesTest, KeyframeListsWriteTheirFirstValueAtTimeZero) {
  struct Case {
    const char* what;
    IntKeyframes list;
    bool result;
    std::vector<Property> written;
  };
  // With a default of 10 each case expects: false and nothing written for an empty list; true but
  // nothing written when the only value equals the default; a lone different value written as a
  // jump at 0; and, when the default is among others, its first value moved from two seconds to
  // time 0.
  const Case cases[] = {
      {"an empty list", {}, false, {}},
      {"the default alone", {{false, 0, 10}}, true, {}},
      {"another value alone", {{false, 0, 12}}, true, {{u"Bands", 0, {Int(12)}}}},
      {"the default among others", {{false, 2 * kSecond, 10}, {true, 4 * kSecond, 20}}, true,
       {{u"Bands", 0, {Int(10), Int(20, 4 * kSecond, true)}}}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh node so that earlier writes do not show up in its read-back.
    auto node = Node(TIMELINE_MAJOR_TYPE_EFFECT);
    ParamProperties properties(node.get());
    EXPECT_EQ(WriteIntKeyframes(properties, u"Bands", c.list, 10), c.result) << c.what;
    properties.Commit();
    EXPECT_EQ(ReadNode(node.get()).properties, c.written) << c.what;
  }
}

TEST_F(ParamPropertiesTest, FloatAndStringListsCompareWithTheirDefaults) {
  ParamProperties properties(effect.get());
  // Only the lists that differ from their defaults are expected to be written: Overlap and
  // irisStyle equal theirs, wipeStyle does not, and Progress has a second keyframe.
  EXPECT_TRUE(WriteFloatKeyframes(properties, u"Overlap", {{false, 0, 1.0f}}, 1.0f));
  EXPECT_TRUE(WriteStringKeyframes(properties, u"irisStyle", {{false, 0, u"PLUS"}}, u"PLUS"));
  EXPECT_TRUE(WriteStringKeyframes(properties, u"wipeStyle", {{false, 0, u"CLOCK"}}, u"PLUS"));
  EXPECT_TRUE(WriteFloatKeyframes(properties, u"Progress", {{false, 0, 0.0f}, {true, kSecond, 1.0f}}, 0.0f));
  properties.Commit();

  const std::vector<Property> expected = {
      {u"wipeStyle", 0, {Text(u"CLOCK")}},
      {u"Progress", 0, {Float(0), Float(1, kSecond, true)}},
  };
  EXPECT_EQ(ReadNode(effect.get()).properties, expected);
}

TEST(AppendKeyframe, TimeZeroStartsTheListAfresh) {
  FloatKeyframes list;
  // Time is given in seconds here; 1.5 seconds becomes 15,000,000 units of 100 ns.
  AppendKeyframe(list, 0.5f, 1.5f, true);
  AppendKeyframe(list, 0.7f, 2.0f, false);
  AppendKeyframe(list, 0.9f, 3.0f, true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].interpolate);
  EXPECT_EQ(list[0].time, 15'000'000);
  EXPECT_FALSE(list[1].interpolate);

  // A keyframe at time 0 is expected to replace the whole list and to be stored as a jump even
  // when asked to ramp.
  AppendKeyframe(list, 0.25f, 0.0f, true);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].interpolate) << "a keyframe at 0 is a jump";
  EXPECT_EQ(list[0].time, 0);
  EXPECT_EQ(list[0].value, 0.25f);

  StringKeyframes styles;
  AppendKeyframe(styles, u"STAR", 2.0f, false);
  AppendKeyframe(styles, u"PLUS", 0.0f, false);
  EXPECT_EQ(styles.size(), 1u);
  EXPECT_EQ(styles[0].value, u"PLUS");
}

class OutputFrameSizeTest : public platform::des::testing::DesFixture {};

TEST_F(OutputFrameSizeTest, ReadsTheVideoFormatOfGroupZeroOnly) {
  int width = -1, height = -1;
  // Each call's result is checked against the timeline state built so far: no group, then an audio
  // group, then a separate timeline with a video group.
  EXPECT_EQ(GetOutputFrameSize(timeline.get(), &width, &height), E_INVALIDARG) << "no group";

  auto audio = Group(MEDIATYPE_Audio);
  EXPECT_EQ(GetOutputFrameSize(timeline.get(), &width, &height), E_POINTER) << "audio has no frame size";
  EXPECT_EQ(width, -1);

  // A separate timeline, so that the video group is that timeline's only group.
  platform::des::testing::ComPtr<IAMTimeline> video;
  ASSERT_EQ(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(video.put())), S_OK);
  auto group = Node(TIMELINE_MAJOR_TYPE_GROUP);
  VIDEOINFOHEADER info{};
  info.bmiHeader.biWidth = 720;
  info.bmiHeader.biHeight = 576;
  AM_MEDIA_TYPE mt{};
  mt.majortype = MEDIATYPE_Video;
  mt.formattype = FORMAT_VideoInfo;
  mt.cbFormat = sizeof info;
  mt.pbFormat = reinterpret_cast<BYTE*>(&info);
  ASSERT_EQ(platform::des::testing::QueryAs<IAMTimelineGroup>(group.get())->SetMediaType(&mt), S_OK);
  ASSERT_EQ(video->AddGroup(group.get()), S_OK);
  EXPECT_EQ(GetOutputFrameSize(video.get(), &width, &height), S_OK);
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 576);

  // One byte short of a VIDEOINFOHEADER is rejected, although the header data itself is unchanged.
  mt.cbFormat = sizeof info - 1;
  ASSERT_EQ(platform::des::testing::QueryAs<IAMTimelineGroup>(group.get())->SetMediaType(&mt), S_OK);
  EXPECT_EQ(GetOutputFrameSize(video.get(), &width, &height), E_POINTER) << "a short block";
}

}  // namespace
}  // namespace destl
