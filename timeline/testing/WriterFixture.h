#pragma once
// Tests of the writers: an editing timeline with a written output group, and a
// parameter set that names a class and writes timed values.
#include <gtest/gtest.h>

#include <string>

#include "platform/des/testing/DesFixture.h"
#include "timeline/EffectParam.h"
#include "timeline/Group.h"
#include "timeline/ParamProperties.h"

namespace destl::testing {

using platform::des::NodeView;
using platform::des::Property;
using platform::des::PropertyValue;
using platform::des::testing::ComPtr;
using platform::des::testing::kSecond;
using platform::des::testing::QueryAs;

inline PropertyValue IntValue(LONG v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_I4, v, 0, {}, t, interpolate};
}
inline PropertyValue DoubleValue(double v, REFERENCE_TIME t = 0, bool interpolate = false) {
  return PropertyValue{VT_R8, 0, v, {}, t, interpolate};
}

// Names `clsid` (or no class) and writes "Level" = level at 0, level + 1 at 1 s.
class LevelParam : public EffectParam {
 public:
  LevelParam(std::u16string_view clsid, bool transition, LONG level) : level_(level) {
    SetCLSID(clsid);
    SetTransition(transition ? 1 : 0);
    SetName("LEVEL");
  }
  std::unique_ptr<EffectParam> Clone() const override { return std::make_unique<LevelParam>(*this); }
  HRESULT Apply(IAMTimeline*, IAMTimelineObj* node, bool) override {
    ParamProperties properties(node);
    properties.SetInt(u"Level", level_);
    properties.AddInt(kSecond, level_ + 1, true);
    properties.Commit();
    return S_OK;
  }
  static std::vector<Property> Written(LONG level) {
    return {{u"Level", 0, {IntValue(level), IntValue(level + 1, kSecond, true)}}};
  }

 private:
  LONG level_;
};

inline constexpr std::u16string_view kFadeClsid = u"{16B280C5-EE70-11D1-9066-00C04FD9189D}";

class WriterFixture : public platform::des::testing::DesFixture {
 protected:
  // Starts again with an empty editing timeline (for tables of cases).
  void NewTimeline() {
    timeline.reset();
    ASSERT_EQ(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(timeline.put())), S_OK);
  }
  // Writes a video group of that output into `timeline` (group 0) and gives
  // its composition interface.
  CComPtr<IAMTimelineComp> VideoOutput(DWORD width, DWORD height, bool preview = false, float fps = 25.0f) {
    VideoGroup group;
    group.SetFormat(fps, width, height);
    CComPtr<IAMTimelineComp> parent;
    EXPECT_EQ(group.Write(timeline.get(), preview, parent), S_OK);
    return parent;
  }
  // A track in a composition of a video output.
  CComPtr<IAMTimelineTrack> VideoTrack(DWORD width, DWORD height, bool preview = false, float fps = 25.0f) {
    auto group = VideoOutput(width, height, preview, fps);
    auto composition = Node(TIMELINE_MAJOR_TYPE_COMPOSITE);
    EXPECT_EQ(group->VTrackInsBefore(composition.get(), -1), S_OK);
    auto track = Layer(composition.get(), TIMELINE_MAJOR_TYPE_TRACK);
    return CComQIPtr<IAMTimelineTrack>(track.get());
  }
  // The track of VideoTrack as read back.
  NodeView WrittenTrack() { return platform::des::ReadTimeline(timeline.get()).groups.at(0).layers.at(0).layers.at(0); }
};

}  // namespace destl::testing
