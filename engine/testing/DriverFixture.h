#pragma once
// A fixture for tests that drive a ScriptedStyle through IZRStyle, as a host
// holds it, with the test host serving media built by the test and a private
// registry (the installation's settings).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressState.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/ScriptedStyle.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/base/fault.h"
#include "platform/registry/testing/PrivateRegistry.h"

// ScriptedStyle as a COM object of the test itself.
class TestedStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public ScriptedStyle {
 public:
  ZORAL_STYLE_COM_MAP(TestedStyle)
};

// Media for the test host. Files are named, never opened.
inline host::MediaItem Video(std::int32_t id, float seconds, std::vector<host::TimeRange> highlights = {}) {
  host::MediaItem video;
  video.id = id;
  video.file = "/media/video" + std::to_string(id) + ".avi";
  video.clip = {0, seconds};
  video.usable = {{0, seconds}};
  video.highlights = std::move(highlights);
  return video;
}

inline host::MediaItem Picture(std::int32_t id, bool excluded = false) {
  host::MediaItem picture;
  picture.isVideo = false;
  picture.id = id;
  picture.file = "/media/picture" + std::to_string(id) + ".png";
  picture.excludedPicture = excluded;
  return picture;
}

// A song of `seconds` in `sections` sections (each a point-less stand-in).
inline host::Music Song(float seconds, int sections = 1) {
  host::Music music;
  music.file = "/media/song.wav";
  music.duration = seconds;
  music.tempo = 120;
  music.tempoCurve = {{0, 120}};
  music.sections.resize(sections);
  for (auto& section : music.sections) section.file = music.file;
  return music;
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ProgressState::Module().ResetForTesting();
  }
  void TearDown() override {
    Stop();
    CoUninitialize();
  }

  // A new host serving `media` and a new style; `script` is the style's before
  // Initialize runs.
  void Serve(host::MediaDescription media, ScriptedStyle::Script script = {}) {
    Stop();
    host_.emplace(std::move(media));
    impl_ = MakeStyle<TestedStyle>(style_);
    ASSERT_NE(impl_, nullptr);
    impl_->script = std::move(script);
    ASSERT_EQ(style_->Initialize(), S_OK);
  }

  // Ends the style, then the host, which must have got back all it handed out.
  void Stop() {
    impl_ = nullptr;
    EndStyleThenHost(style_, host_);
  }

  IZRAppInfo* App() { return host_->AppInfo(); }
  host::HostMonitor& Monitor() { return host_->Monitor(); }
  ScriptedStyle& Style() { return *impl_; }

  // UpdateStyleData and ConstructZoral, as the host calls them.
  HRESULT Construct() {
    if (HRESULT hr = style_->UpdateStyleData(App()); FAILED(hr)) return hr;
    return style_->ConstructZoral(App(), nullptr);
  }

  DWORD MakeStatus() {
    ZR_ZORAL_MAKE_STATUS status{};
    EXPECT_EQ(style_->GetPostMakeStatus(&status), S_OK);
    return status;
  }

  testing_support::PrivateRegistry registry_;
  platform::fault::Scope faults_;
  std::optional<host::TestHost> host_;
  CComPtr<IZRStyle> style_;
  TestedStyle* impl_ = nullptr;
};
