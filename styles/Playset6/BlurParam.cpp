#include "styles/Playset6/BlurParam.h"

#include "platform/base/guid.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/ParamProperties.h"

namespace {

using destl::outside::Blur;

// The accepted values of each brush setting, and what an empty list writes.
struct BrushRange {
  LONG lowest;
  LONG highest;
  LONG fallback;
};
// When WriteIntKeyframes returns false for a list, WriteBrush writes `fallback` instead, so an
// empty length list becomes 6.
constexpr BrushRange kBrushLength = {0, 20, 6};
constexpr BrushRange kBrushInfluence = {0, 10, 7};
constexpr BrushRange kRayType = {0, 2, 0};

// What a single keyframe may hold and still be left to the transform.
constexpr LONG kKeyframeDefault = 0;

void AppendInRange(IntKeyframes& list, const BrushRange& range, LONG value, float time) {
  // Both bounds are inclusive: a length of 20 is kept, while 21 is dropped and leaves the list
  // unchanged.
  if (value >= range.lowest && value <= range.highest) AppendKeyframe(list, value, time, false);
}

void WriteBrush(destl::ParamProperties& properties, std::u16string_view name, const IntKeyframes& list,
                const BrushRange& range) {
  // kKeyframeDefault goes in as the default value, so a list whose only keyframe is 0 can still
  // return true and write nothing.
  if (!WriteIntKeyframes(properties, name, list, kKeyframeDefault)) properties.SetInt(name, range.fallback);
}

}  // namespace

BlurParam::BlurParam() {
  SetCLSID(platform::GuidToWide(Blur::kClsid));
  SetTransition(0);
  SetName("BLUR");
}

BlurParam::~BlurParam() = default;

std::unique_ptr<destl::EffectParam> BlurParam::Clone() const { return std::make_unique<BlurParam>(*this); }

HRESULT BlurParam::Apply(IAMTimeline*, IAMTimelineObj* node, bool) {
  destl::ParamProperties properties(node);
  properties.SetInt(destl::outside::kCopyrightProperty, destl::outside::kCopyright);
  WriteBrush(properties, Blur::kBrushLength, brushLength_, kBrushLength);
  WriteBrush(properties, Blur::kBrushInfluence, brushInfluence_, kBrushInfluence);
  WriteBrush(properties, Blur::kRayType, rayType_, kRayType);
  properties.SetInt(Blur::kAnimatedBlur, animated_ ? 1 : 0);
  properties.Commit();
  return S_OK;
}

void BlurParam::SetBrushLength(LONG value, float time) { AppendInRange(brushLength_, kBrushLength, value, time); }

void BlurParam::SetBrushInfluence(LONG value, float time) {
  AppendInRange(brushInfluence_, kBrushInfluence, value, time);
}

void BlurParam::SetRayType(LONG value, float time) { AppendInRange(rayType_, kRayType, value, time); }
