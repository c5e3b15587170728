#pragma once
// A test fixture with COM initialised and a fresh editing timeline, plus small
// helpers to build nodes the way the system's writers do.
#include <gtest/gtest.h>

#include <string>

#include "platform/atl/CComBSTR.h"
#include "platform/base/fault.h"
#include "platform/com/ComRef.h"
#include "platform/com/com.h"
#include "platform/des/TimelineView.h"

namespace platform::des::testing {

template <class T>
using ComPtr = com::ComRef<T>;

// Queries `from` for interface Q; empty when it does not answer it.
template <class Q, class T>
ComPtr<Q> QueryAs(T* from) {
  ComPtr<Q> result;
  if (from) from->QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(result.put()));
  return result;
}

class DesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(CoCreateInstance(CLSID_AMTimeline, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(timeline.put())), S_OK);
  }
  void TearDown() override {
    timeline.reset();
    CoUninitialize();
  }

  ComPtr<IAMTimelineObj> Node(TIMELINE_MAJOR_TYPE type) {
    ComPtr<IAMTimelineObj> node;
    EXPECT_EQ(timeline->CreateEmptyNode(node.put(), type), S_OK);
    return node;
  }
  ComPtr<IAMTimelineObj> Node(TIMELINE_MAJOR_TYPE type, REFERENCE_TIME start, REFERENCE_TIME stop) {
    auto node = Node(type);
    EXPECT_EQ(node->SetStartStop(start, stop), S_OK);
    return node;
  }
  // A layer appended on top of `parent` (a group or composition).
  ComPtr<IAMTimelineObj> Layer(IAMTimelineObj* parent, TIMELINE_MAJOR_TYPE type) {
    auto layer = Node(type);
    EXPECT_EQ(QueryAs<IAMTimelineComp>(parent)->VTrackInsBefore(layer.get(), -1), S_OK);
    return layer;
  }
  ComPtr<IAMTimelineObj> Source(IAMTimelineObj* track, REFERENCE_TIME start, REFERENCE_TIME stop,
                                std::u16string_view name = u"clip.avi") {
    auto source = Node(TIMELINE_MAJOR_TYPE_SOURCE, start, stop);
    EXPECT_EQ(QueryAs<IAMTimelineSrc>(source.get())->SetMediaName(ATL::CComBSTR(name)), S_OK);
    EXPECT_EQ(QueryAs<IAMTimelineTrack>(track)->SrcAdd(source.get()), S_OK);
    return source;
  }
  // A group added to the timeline with the major type alone.
  ComPtr<IAMTimelineObj> Group(const GUID& majorType = MEDIATYPE_Video) {
    auto group = Node(TIMELINE_MAJOR_TYPE_GROUP);
    AM_MEDIA_TYPE mt{};
    mt.majortype = majorType;
    EXPECT_EQ(QueryAs<IAMTimelineGroup>(group.get())->SetMediaType(&mt), S_OK);
    EXPECT_EQ(timeline->AddGroup(group.get()), S_OK);
    return group;
  }

  platform::fault::Scope faults;
  ComPtr<IAMTimeline> timeline;
};

inline constexpr REFERENCE_TIME kSecond = 10'000'000;

}  // namespace platform::des::testing
