#pragma once
// A whole construction of the example media (examples/example.json) by a test
// style, driven as a host drives it and written out as XTL.
// The test executable defines ZORAL_EXAMPLE_DESCRIPTION and ZORAL_EXAMPLE_MEDIA.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/testing/HostedStyle.h"
#include "engine/testing/LaidEffects.h"
#include "host/TestHost.h"
#include "platform/des/Xtl.h"

// Constructs the example with a new T, which `prepare` sets up first and
// `check` looks at once the construction is done, and gives the timeline
// written for a full build as XTL ("" when the style could not be made).
template <class T>
std::string ConstructExampleXtl(const std::function<void(T&)>& prepare, const std::function<void(const T&)>& check) {
  std::optional<host::TestHost> host;
  host.emplace(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
  ATL::CComPtr<IZRStyle> style;
  T* impl = MakeStyle<T>(style);
  EXPECT_NE(impl, nullptr);
  if (!impl) return {};
  prepare(*impl);
  EXPECT_EQ(style->Initialize(), S_OK);
  EXPECT_EQ(style->UpdateStyleData(host->AppInfo()), S_OK);
  EXPECT_EQ(style->ConstructZoral(host->AppInfo(), nullptr), S_OK);
  check(*impl);
  EXPECT_EQ(style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
            S_OK);
  ATL::CComPtr<IAMTimeline> timeline;
  LONG preview = 0;
  EXPECT_EQ(style->ProcessZoralTimeLine(host->AppInfo(), &timeline, &preview), S_OK);
  std::string xtl = timeline ? platform::des::WriteXtl(timeline) : std::string();
  timeline.Release();
  EndStyleThenHost(style, host);
  return xtl;
}
