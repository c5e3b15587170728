#pragma once
// A parameter set for tests that names a class and writes timed values, and the
// property values it writes as read back from the editing timeline.
#include <string>
#include <string_view>
#include <vector>

#include "platform/des/TimelineView.h"
#include "timeline/EffectParam.h"
#include "timeline/ParamProperties.h"

namespace destl::testing {

using platform::des::Property;
using platform::des::PropertyValue;

inline PropertyValue IntValue(LONG v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_I4, v, 0, {}, t, interpolate};
}
inline PropertyValue DoubleValue(double v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_R8, 0, v, {}, t, interpolate};
}
inline PropertyValue FloatValue(float v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_R4, 0, v, {}, t, interpolate};
}
inline PropertyValue TextValue(std::u16string v, REFERENCE_TIME t = 0) {
  return PropertyValue{VT_BSTR, 0, 0, std::move(v), t, false};
}

// Names `clsid` (or no class) and writes "Level" = level at 0, level + 1 at 1 s.
class LevelParam : public EffectParam {
 public:
  static constexpr REFERENCE_TIME kOneSecond = 10'000'000;

  LevelParam(std::u16string_view clsid, bool transition, LONG level) : level_(level) {
    SetCLSID(clsid);
    SetTransition(transition ? 1 : 0);
    SetName("LEVEL");
  }
  std::unique_ptr<EffectParam> Clone() const override { return std::make_unique<LevelParam>(*this); }
  HRESULT Apply(IAMTimeline*, IAMTimelineObj* node, bool) override {
    ParamProperties properties(node);
    properties.SetInt(u"Level", level_);
    properties.AddInt(kOneSecond, level_ + 1, true);
    properties.Commit();
    return S_OK;
  }
  LONG Level() const { return level_; }
  static std::vector<Property> Written(LONG level) {
    return {{u"Level", 0, {IntValue(level), IntValue(level + 1, kOneSecond, true)}}};
  }

 private:
  LONG level_;
};

inline constexpr std::u16string_view kFadeClsid = u"{16B280C5-EE70-11D1-9066-00C04FD9189D}";

}  // namespace destl::testing
