#pragma once
// Tests of the writers: an editing timeline with a written output group, and a
// parameter set that names a class and writes timed values (LevelParam.h).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/des/testing/DesFixture.h"
#include "timeline/EffectParam.h"
#include "timeline/Group.h"
#include "timeline/ParamProperties.h"
#include "timeline/testing/LevelParam.h"

namespace destl::testing {

using platform::des::NodeView;
using platform::des::Property;
using platform::des::testing::ComPtr;
using platform::des::testing::kSecond;
using platform::des::testing::QueryAs;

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
  // A copy of `param` written on a fresh node of its kind over (0, 1) s, as
  // every writer enters it, and read back: its class and its properties.
  NodeView WrittenNode(const destl::EffectParam& param) {
    auto node = Node(param.IsTransition() ? TIMELINE_MAJOR_TYPE_TRANSITION : TIMELINE_MAJOR_TYPE_EFFECT);
    EXPECT_EQ(node->SetStartStop2(0, 1), S_OK);
    const WriteOptions options{0, -1};
    EXPECT_EQ(param.Clone()->ApplyWithOptions(timeline.get(), nullptr, node.get(), &options), S_OK);
    return platform::des::ReadNode(node.get());
  }
};

// The first property of that name; null when there is none.
inline const Property* FindProperty(const std::vector<Property>& properties, std::u16string_view name) {
  for (const Property& p : properties)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace destl::testing
