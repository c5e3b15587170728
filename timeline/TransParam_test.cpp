/*
 * Checks that each transition kind names its transform, writes only the properties tied to its own
 * lists, writes nothing for lists that are empty or hold just the default, and scales compositor
 * geometry to the output frame with truncation and clamping. It also checks that clones stand
 * alone. Every writing test goes through Written. Written builds a new timeline and a video track
 * of the given size, writes the set through a VideoEffect as a 1 s to 3 s transition, and reads
 * back the single transition node.
 */
#include "timeline/TransParam.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "timeline/VideoEffect.h"
#include "timeline/testing/WriterFixture.h"

namespace destl {
namespace {

using namespace destl::testing;

const WriteOptions kFull{0, -1};

// Builds a VT_R4 value as it is read back; `t` is in 100-ns units, so a keyframe appended at 2
// seconds is expected at 2 * kOneSecond.
PropertyValue FloatValue(float v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_R4, 0, v, {}, t, interpolate};
}
// Only single, untimed style values are expected in these tests, so time 0 and no ramp are fixed.
PropertyValue TextValue(std::u16string v) { return PropertyValue{VT_BSTR, 0, 0, std::move(v), 0, false}; }

// The expected form of a list holding one keyframe at time 0.
Property Int(std::u16string name, LONG v) { return {std::move(name), 0, {IntValue(v)}}; }
Property Float(std::u16string name, float v) { return {std::move(name), 0, {FloatValue(v)}}; }
Property Text(std::u16string name, std::u16string v) { return {std::move(name), 0, {TextValue(std::move(v))}}; }

class TransParamWriting : public WriterFixture {
 protected:
  // `param` written as a transition over 1 s to 3 s on a track of a video
  // output of that size, as read back.
  NodeView Written(const TransParam& param, DWORD width = 320, DWORD height = 240) {
    // A new timeline for each call keeps transitions from earlier calls in a loop off the track,
    // so the size check below can expect exactly one.
    NewTimeline();
    auto track = VideoTrack(width, height);
    VideoEffect effect;
    effect.SetParam(param);
    effect.SetStart(1);
    effect.SetStop(3);
    EXPECT_EQ(effect.Write(timeline.get(), track, &kFull), S_OK);
    const auto transitions = WrittenTrack().transitions;
    EXPECT_EQ(transitions.size(), 1u);
    // An empty NodeView on failure lets a looping test report each case and go on.
    return transitions.empty() ? NodeView{} : transitions.front();
  }
};

// The class ids here are written in upper case throughout; the set keeps them
// as they are known, partly in lower case. Only the parsed ids are compared.
TEST_F(TransParamWriting, EveryKindNamesItsTransform) {
  struct Case {
    LONG kind;
    const char* name;
    GUID clsid;  // GUID_NULL: no transform
  };
  // Kinds -1 and 17 fall outside the table, so RowOf gives them kUnknownKind: the name "NONE" and
  // no class id.
  const Case cases[] = {
      {-1, "NONE", GUID_NULL},
      {0, "CUT", GUID_NULL},
      {1, "TRANSITION", GUID_NULL},
      {2, "BLINDS", platform::Guid("{00C429C0-0BA9-11D2-A484-00C04F8EFB69}")},
      {3, "COMPOSITOR", platform::Guid("{BB44391D-6ABD-422F-9E2E-385C9DFF51FC}")},
      {4, "FADE", platform::Guid("{16B280C5-EE70-11D1-9066-00C04FD9189D}")},
      {5, "IRIS", platform::Guid("{3F69F351-0379-11D2-A484-00C04F8EFB69}")},
      {6, "KEY", platform::Guid("{C5B19592-145E-11D3-9F04-006008039E37}")},
      {7, "PIXELATE", platform::Guid("{4CCEA634-FBE0-11D1-906A-00C04FD9189D}")},
      {8, "RADIAL_WIPE", platform::Guid("{424B71AF-0695-11D2-A484-00C04F8EFB69}")},
      {9, "SLIDE", platform::Guid("{810E402F-056B-11D2-A484-00C04F8EFB69}")},
      {10, "SPIRAL", platform::Guid("{ACA97E00-0C7D-11D2-A484-00C04F8EFB69}")},
      {11, "STRETCH", platform::Guid("{7658F2A2-0A83-11D2-A484-00C04F8EFB69}")},
      {12, "WHEEL", platform::Guid("{5AE1DAE0-1461-11D2-A484-00C04F8EFB69}")},
      {13, "WIPE", platform::Guid("{DE75D012-7A65-11D2-8CEA-00A0C9441E20}")},
      {14, "ZIGZAG", platform::Guid("{E6E73D20-0C8A-11D2-A484-00C04F8EFB69}")},
      {15, "BARN", platform::Guid("{C3BDF740-0B58-11D2-A484-00C04F8EFB69}")},
      {16, "INSET", platform::Guid("{93073C40-0BA5-11D2-A484-00C04F8EFB69}")},
      {17, "NONE", GUID_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + std::to_string(c.kind));
    const TransParam param(c.kind);
    EXPECT_EQ(param.GetTransKind(), c.kind);
    EXPECT_EQ(param.GetName(), c.name);
    // The constructor calls SetTransition(1) for every kind, including the unknown ones.
    EXPECT_TRUE(param.IsTransition());
    GUID named = GUID_NULL;
    const CComBSTR text = param.GetCLSID();
    // An empty class id leaves `named` at GUID_NULL. Comparing parsed values rather than strings
    // lets the table's mixed letter case match the upper-case ids here.
    if (text.Length() > 0) {
      EXPECT_TRUE(platform::ParseGuid(std::u16string_view(text.m_str, text.Length()), named));
    }
    EXPECT_EQ(named, c.clsid);

    const NodeView node = Written(param);
    EXPECT_EQ(node.type, TIMELINE_MAJOR_TYPE_TRANSITION);
    // When the class id is empty, ApplyParam skips SetSubObjectGUIDB, so the node keeps GUID_NULL.
    EXPECT_EQ(node.subObject, c.clsid);
    EXPECT_EQ(node.start, LevelParam::kOneSecond);
    EXPECT_EQ(node.stop, 3 * LevelParam::kOneSecond);
    // KEY writes its fixed properties even with every list empty. keyType defaults to 0, so RGB is
    // written as the default keyColour 0xFFFFFF (16777215), followed by the fixed Progress of 1.0.
    if (c.kind == TransParam::kKey) {
      EXPECT_EQ(node.properties,
                (std::vector<Property>{Int(u"KeyType", 0), Int(u"RGB", 16777215), Float(u"Progress", 1.0f)}));
    } else {
      EXPECT_FALSE(node.hasPropertySetter) << "empty lists write nothing";
    }
  }
}

// Every list filled with a value other than any default: each kind writes its
// style property, then its own properties, then "Progress", and nothing else.
TEST_F(TransParamWriting, EachKindWritesItsOwnPropertiesOnly) {
  // Two keyframes: 0.25 at the start, then a ramp to 1.0 at 2 s.
  const Property progress{u"Progress", 0, {FloatValue(0.25f), FloatValue(1.0f, 2 * LevelParam::kOneSecond, true)}};
  struct Case {
    LONG kind;
    std::vector<Property> own;  // before "Progress"
  };
  // KEY's row ends with the fixed Progress, so "Progress" appears twice once the list's own is
  // appended. SLIDE writes its style before Bands because Apply writes the style ahead of the
  // switch. At 320x240 the compositor values scale by 1 and stay as appended.
  const Case cases[] = {
      {TransParam::kCut, {}},
      {TransParam::kTransition, {}},
      {TransParam::kBlinds, {Int(u"Bands", 12)}},
      {TransParam::kCompositor, {Int(u"Height", 60), Int(u"Width", 160), Int(u"OffsetX", -10), Int(u"OffsetY", 20)}},
      {TransParam::kFade, {Float(u"Overlap", 0.5f)}},
      {TransParam::kIris, {Text(u"irisStyle", u"STAR")}},
      {TransParam::kKey, {Int(u"KeyType", 0), Int(u"RGB", 0xFFFFFF), Float(u"Progress", 1.0f)}},
      {TransParam::kPixelate, {Int(u"MaxSquare", 20)}},
      {TransParam::kRadialWipe, {Text(u"wipeStyle", u"STAR")}},
      {TransParam::kSlide, {Text(u"slideStyle", u"STAR"), Int(u"Bands", 12)}},
      {TransParam::kSpiral, {Int(u"GridSizeX", 8), Int(u"GridSizeY", 4)}},
      {TransParam::kStretch, {Text(u"stretchStyle", u"STAR")}},
      {TransParam::kWheel, {Int(u"Spokes", 6)}},
      {TransParam::kWipe, {}},
      {TransParam::kZigzag, {Int(u"GridSizeX", 8), Int(u"GridSizeY", 4)}},
      {TransParam::kBarn, {}},
      {TransParam::kInset, {}},
      {17, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TransParam param(c.kind);
    // Every list is filled whatever the kind, with values that differ from every default (bands 12
    // against 10 for BLINDS and 1 for SLIDE). Any property outside a kind's row would therefore
    // show up as a mismatch.
    AppendKeyframe(param.height, 60, 0, false);
    AppendKeyframe(param.width, 160, 0, false);
    AppendKeyframe(param.offsetX, -10, 0, false);
    AppendKeyframe(param.offsetY, 20, 0, false);
    AppendKeyframe(param.style, u"STAR", 0, false);
    AppendKeyframe(param.bands, 12, 0, false);
    AppendKeyframe(param.overlap, 0.5f, 0, false);
    AppendKeyframe(param.maxSquare, 20, 0, false);
    AppendKeyframe(param.spokes, 6, 0, false);
    AppendKeyframe(param.gridX, 8, 0, false);
    AppendKeyframe(param.gridY, 4, 0, false);
    AppendKeyframe(param.progress, 0.25f, 0, false);
    // The keyframe at time 0 started the list; this one is added after it.
    AppendKeyframe(param.progress, 1.0f, 2, true);
    std::vector<Property> want = c.own;
    want.push_back(progress);
    EXPECT_EQ(Written(param).properties, want);
  }
}

// Each case holds one keyframe equal to the default Apply passes for that kind, or the table's
// styleDefault. SLIDE appears twice because its Bands default (1) differs from BLINDS's (10).
TEST_F(TransParamWriting, AListHoldingOnlyTheDefaultWritesNothing) {
  struct Case {
    LONG kind;
    std::function<void(TransParam&)> fill;
  };
  const Case cases[] = {
      {TransParam::kBlinds, [](TransParam& p) { AppendKeyframe(p.bands, 10, 0, false); }},
      {TransParam::kSlide, [](TransParam& p) { AppendKeyframe(p.bands, 1, 0, false); }},
      {TransParam::kFade, [](TransParam& p) { AppendKeyframe(p.overlap, 1.0f, 0, false); }},
      {TransParam::kIris, [](TransParam& p) { AppendKeyframe(p.style, u"PLUS", 0, false); }},
      {TransParam::kRadialWipe, [](TransParam& p) { AppendKeyframe(p.style, u"CLOCK", 0, false); }},
      {TransParam::kSlide, [](TransParam& p) { AppendKeyframe(p.style, u"HIDE", 0, false); }},
      {TransParam::kStretch, [](TransParam& p) { AppendKeyframe(p.style, u"SPIN", 0, false); }},
      {TransParam::kPixelate, [](TransParam& p) { AppendKeyframe(p.maxSquare, 50, 0, false); }},
      {TransParam::kWheel, [](TransParam& p) { AppendKeyframe(p.spokes, 4, 0, false); }},
      {TransParam::kSpiral,
       [](TransParam& p) {
         AppendKeyframe(p.gridX, 16, 0, false);
         AppendKeyframe(p.gridY, 16, 0, false);
       }},
      {TransParam::kCompositor,
       [](TransParam& p) {
         // The compositor geometry default is 0, and 0 stays 0 after scaling. Height and offsetX
         // stay empty and write nothing either.
         AppendKeyframe(p.width, 0, 0, false);
         AppendKeyframe(p.offsetY, 0, 0, false);
       }},
      {TransParam::kWipe, [](TransParam& p) { AppendKeyframe(p.progress, 0.0f, 0, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TransParam param(c.kind);
    c.fill(param);
    // No property is written at all, so the node gets no property setter.
    EXPECT_FALSE(Written(param).hasPropertySetter);
  }
}

// A non-zero keyType skips RGB even though keyColour is set; the fixed Progress is still written.
TEST_F(TransParamWriting, KeyOfAnotherTypeKeysNoColour) {
  TransParam key(TransParam::kKey);
  key.keyType = 2;
  key.keyColour = 0x00FF00;
  EXPECT_EQ(Written(key).properties, (std::vector<Property>{Int(u"KeyType", 2), Float(u"Progress", 1.0f)}));
}

// Traced at 720x576: height 120*576/240 = 288 and 240*576/240 = 576, width 160*720/320 = 360,
// offsetX -1*720/320 = -2.25 truncated to -2, offsetY 10*576/240 = 24.
TEST_F(TransParamWriting, CompositorGeometryIsScaledToTheOutput) {
  constexpr REFERENCE_TIME kTwoSeconds = 2 * LevelParam::kOneSecond;
  TransParam compositor(TransParam::kCompositor);
  AppendKeyframe(compositor.height, 120, 0, false);
  AppendKeyframe(compositor.height, 240, 2, true);
  AppendKeyframe(compositor.width, 160, 0, false);
  AppendKeyframe(compositor.offsetX, -1, 0, false);  // -2.25 truncates toward zero
  AppendKeyframe(compositor.offsetY, 10, 0, false);
  // Kept to show that writing does not alter the set's own lists.
  const TransParam stored = compositor;

  EXPECT_EQ(Written(compositor, 720, 576).properties,
            (std::vector<Property>{{u"Height", 0, {IntValue(288), IntValue(576, kTwoSeconds, true)}},
                                   Int(u"Width", 360),
                                   Int(u"OffsetX", -2),
                                   Int(u"OffsetY", 24)}));
  const std::vector<Property> asStored = {{u"Height", 0, {IntValue(120), IntValue(240, kTwoSeconds, true)}},
                                          Int(u"Width", 160),
                                          Int(u"OffsetX", -1),
                                          Int(u"OffsetY", 10)};
  // At 320x240 each factor is 1, so the values go out as appended.
  EXPECT_EQ(Written(compositor, 320, 240).properties, asStored);
  EXPECT_EQ(compositor.height.back().value, stored.height.back().value) << "the set's own lists stay";
  EXPECT_EQ(compositor.width.front().value, 160);

  // Without an output size the values go out as stored.
  NewTimeline();
  auto track = VideoTrack(720, 576);
  // Arms a failure for the next GetMediaType call just before Write, which is why this write is
  // built by hand rather than through Written. Write still returns S_OK, and the geometry goes out
  // unscaled.
  platform::fault::FailNext("IAMTimelineGroup::GetMediaType", E_FAIL);
  VideoEffect effect;
  effect.SetParam(compositor);
  effect.SetStart(1);
  effect.SetStop(3);
  EXPECT_EQ(effect.Write(timeline.get(), track, &kFull), S_OK);
  EXPECT_EQ(WrittenTrack().transitions.at(0).properties, asStored);
}

// Scaled multiplies in 64 bits and clamps. kMax*720/320 lies above the LONG range and comes back
// as kMax, and kMin*720/320 comes back as kMin. Height scales by 240/240 and stays kMax. OffsetY
// is empty, so only three properties are written.
TEST_F(TransParamWriting, ScalingHoldsHugeValuesToTheIntegerRange) {
  constexpr LONG kMax = std::numeric_limits<LONG>::max();
  constexpr LONG kMin = std::numeric_limits<LONG>::min();
  TransParam compositor(TransParam::kCompositor);
  AppendKeyframe(compositor.width, kMax, 0, false);
  AppendKeyframe(compositor.offsetX, kMin, 0, false);
  AppendKeyframe(compositor.height, kMax, 0, false);  // x 240 / 240: unchanged
  EXPECT_EQ(Written(compositor, 720, 240).properties,
            (std::vector<Property>{Int(u"Height", kMax), Int(u"Width", kMax), Int(u"OffsetX", kMin)}));
}

TEST(TransParamCopies, KeepKindAndListsAndStandAlone) {
  TransParam original(TransParam::kWheel);
  AppendKeyframe(original.spokes, 8, 0, false);
  original.keyType = 3;
  // Clone copy-constructs, so the base's name and class id come along with the kind and every
  // field, including keyType, which WHEEL never writes.
  std::unique_ptr<EffectParam> clone = original.Clone();
  auto* copy = dynamic_cast<TransParam*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransKind(), TransParam::kWheel);
  EXPECT_EQ(copy->GetName(), "WHEEL");
  EXPECT_EQ(copy->GetCLSID(), original.GetCLSID());
  EXPECT_EQ(copy->keyType, 3);
  // A keyframe at time 0 restarts the original's list; the copy's own vector still holds the
  // single 8.
  AppendKeyframe(original.spokes, 9, 0, false);
  ASSERT_EQ(copy->spokes.size(), 1u);
  EXPECT_EQ(copy->spokes.front().value, 8);
}

}  // namespace
}  // namespace destl
