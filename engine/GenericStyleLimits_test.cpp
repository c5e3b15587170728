// The construction driver with the engine's own cut points: host values that
// no construction can use end it with E_INVALIDARG before anything is drawn,
// and a construction with music gets through the cut points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/GenericStyle.h"
#include "engine/ProgressState.h"
#include "engine/construct/testing/MediaItems.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/HostedStyle.h"
#include "platform/registry/testing/PrivateRegistry.h"

namespace {

// Music whose length is whatever the test says; nothing else is asked of it
// before the length is refused. It outlives every style that holds it.
class MusicOfLength final : public IMusicData {
 public:
  void SetDuration(float seconds) { seconds_ = seconds; }
  void Release() override {}
  float GetDuration() override { return seconds_; }
  void SetTargetDuration(float) override {}
  void SelectSection(std::int32_t) override {}
  std::int32_t GetSectionCount() override { return 0; }
  std::int32_t GetClipUserId() override { return 0; }
  std::int32_t GetNameLength(std::int32_t) override { return 0; }
  void GetName(std::int32_t, char*) override {}
  void GetTempo(float, float, ITimedData** tempo) override { *tempo = nullptr; }
  float GetMusicTempo() override { return 0; }
  void GetOnsets(float, float, ITimedData** onsets) override { *onsets = nullptr; }
  void GetEvents(float, float, ITimedData** events) override { *events = nullptr; }
  void GetIntensity(float, float, ITimedData** intensity) override { *intensity = nullptr; }
  void GetAudioInfo(IAudioInfo** section) override { *section = nullptr; }
  void GetPeaks(std::int32_t, std::int16_t*, std::int16_t*) override {}
  void SetTempo(float) override {}
  void PrepareSections10() override {}
  void PrepareSections20() override {}
  void PrepareSections100() override {}
  void SetTargetDurationNoMusic(float) override {}

 private:
  float seconds_ = 0;
};

MusicOfLength& SubstituteMusic() {
  static MusicOfLength music;
  return music;
}

// A style with a cut pattern and nothing else of its own. With `musicLength`
// set, its cut points see music of that length instead of the host's.
class PatternStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public style::GenericStyle {
 public:
  ZORAL_STYLE_COM_MAP(PatternStyle)

  void SetupStyle() override {
    const float pattern[] = {2.0f};
    cutPointSelector_->SetCutPattern(pattern);
  }

  void SelectCutPoints(IZRAppInfo* appInfo, HostDataRef<IMusicData>& musicData, HostDataRef<IVideoData>& videoData,
                       ShotList& segments, ShotList& media) override {
    firstDraw = std::rand();
    if (!musicLength) return GenericStyle::SelectCutPoints(appInfo, musicData, videoData, segments, media);
    SubstituteMusic().SetDuration(*musicLength);
    HostDataRef<IMusicData> holder;
    holder.Attach(&SubstituteMusic());
    GenericStyle::SelectCutPoints(appInfo, holder, videoData, segments, media);
  }

  std::optional<float> musicLength;
  int firstDraw = 0;
};

host::MediaDescription Media(float videoSeconds, float bpm) {
  host::MediaDescription media;
  media.preferences.flags = zr_flags::kHasMusic;
  media.items.push_back(testmedia::Video(1, 40, {{0, videoSeconds}}));
  media.music = testmedia::Song(30, bpm, {{4.0f, 1.0f}, {9.0f, 1.0f}});
  return media;
}

class DriverLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ProgressState::Module().ResetForTesting();
  }
  void TearDown() override {
    impl_ = nullptr;
    EndStyleThenHost(style_, host_);
    CoUninitialize();
  }

  HRESULT Construct(host::MediaDescription media, std::optional<float> musicLength = std::nullopt) {
    impl_ = nullptr;
    EndStyleThenHost(style_, host_);
    host_.emplace(std::move(media));
    impl_ = MakeStyle<PatternStyle>(style_);
    EXPECT_EQ(style_->Initialize(), S_OK);
    impl_->musicLength = musicLength;
    EXPECT_EQ(style_->UpdateStyleData(host_->AppInfo()), S_OK);
    return style_->ConstructZoral(host_->AppInfo(), nullptr);
  }

  testing_support::PrivateRegistry registry_;
  std::optional<host::TestHost> host_;
  ATL::CComPtr<IZRStyle> style_;
  PatternStyle* impl_ = nullptr;
};

TEST_F(DriverLimits, WithMusicTheConstructionCutsOnTheMusicAndRunsWhole) {
  EXPECT_EQ(Construct(Media(40, 120)), S_OK);
  host_->Monitor().StartRecording();
  EXPECT_EQ(style_->ConstructZoral(host_->AppInfo(), nullptr), S_OK);
  host_->Monitor().StopRecording();
  std::vector<std::string> calls;
  for (const auto& call : host_->Monitor().Calls()) calls.push_back(call.call);
  for (const char* step :
       {"IVideoData::GetPictureCount", "IMusicData::GetOnsets", "IMusicData::GetTempo", "IMusicData::GetIntensity"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), step), calls.end()) << step;
}

TEST_F(DriverLimits, LengthsAndTemposThatCannotBeCutEndTheConstructionBeforeAnyDraw) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    float videoSeconds, bpm;
    std::optional<float> musicLength;
  };
  const Case cases[] = {
      {"music of no length", 40, 120, 0.0f},
      {"music length not a number", 40, 120, nan},
      {"music longer than a day", 40, 120, 86400.5f},
      {"material not a number", nan, 120, std::nullopt},
      {"tempo 0", 40, 0, std::nullopt},
      {"tempo not a number", 40, nan, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Construct(Media(c.videoSeconds, c.bpm), c.musicLength), E_INVALIDARG) << c.what;
    // The construction seeded the generator with 0; the style drew once when
    // the cut points began, and nothing drew after that.
    const int next = std::rand();
    std::srand(0);
    EXPECT_EQ(impl_->firstDraw, std::rand()) << c.what;
    EXPECT_EQ(next, std::rand()) << c.what;
  }
}

}  // namespace
