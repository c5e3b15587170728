// A whole construction of the example media with the engine's five
// compositors: every picture segment gets its picture effect, the musical
// events get theirs, and the same seed gives the same movie.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ProgressState.h"
#include "engine/frame/StyleModule.h"
#include "engine/testing/HostedStyle.h"
#include "engine/testing/ScriptedStyle.h"
#include "host/TestHost.h"
#include "platform/atl/atl.h"
#include "platform/des/Xtl.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "timeline/EffectClsids.h"
#include "timeline/MPEffectParam.h"
#include "timeline/OutsideTransforms.h"

namespace {

// The scripted cuts and choices, with the engine's own compositor step and
// candidates for both event compositors.
class FiveCompositorsStyle : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>, public ScriptedStyle {
 public:
  ZORAL_STYLE_COM_MAP(FiveCompositorsStyle)

  void SetupStyle() override {
    ScriptedStyle::SetupStyle();
    decayComp_->AddCandidate(std::make_shared<MPEffectParam>(destl::clsids::kTransformAA478761, MPEffectParam::kEffect));
    oneOffComp_->AddCandidate(std::make_shared<MPEffectParam>(destl::clsids::kTransform63D853E0, MPEffectParam::kEffect));
  }

  void SetupCompositors(IZRAppInfo* appInfo, ShotList& segments, ShotList& media, EffectList& transitions,
                        EffectList& effects, SpanList& effectSpans, SegmentIndexList& effectSegments) override {
    GenericStyle::SetupCompositors(appInfo, segments, media, transitions, effects, effectSpans, effectSegments);
    laidMedia = media;
    laid = effects;
    laidSegments = effectSegments;
  }

  ShotList laidMedia;
  EffectList laid;
  SegmentIndexList laidSegments;
};

const CLSID& ClassOf(const std::shared_ptr<destl::EffectParam>& effect) {
  static const CLSID kNone = GUID_NULL;
  const auto* param = dynamic_cast<const MPEffectParam*>(effect.get());
  return param ? param->GetClassId() : kNone;
}

class CompositorStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ProgressState::Module().ResetForTesting();
  }
  void TearDown() override { CoUninitialize(); }

  // Constructs the example and writes it as XTL; checks what the compositors
  // laid on the way.
  std::string ConstructExample() {
    std::optional<host::TestHost> host;
    host.emplace(ZORAL_EXAMPLE_DESCRIPTION, ZORAL_EXAMPLE_MEDIA);
    CComPtr<IZRStyle> style;
    FiveCompositorsStyle* impl = MakeStyle<FiveCompositorsStyle>(style);
    EXPECT_NE(impl, nullptr);
    if (!impl) return {};
    EXPECT_EQ(style->Initialize(), S_OK);
    EXPECT_EQ(style->UpdateStyleData(host->AppInfo()), S_OK);
    EXPECT_EQ(style->ConstructZoral(host->AppInfo(), nullptr), S_OK);
    ExpectEffectsLaid(*impl);
    EXPECT_EQ(style->SetTimelineFormat(ZR_VIDEO_FORMAT{0, 25, 24, 320, 240, 0, 1, 0, 0}, ZR_AUDIO_FORMAT{44100, 2, 16}),
              S_OK);
    CComPtr<IAMTimeline> timeline;
    LONG preview = 0;
    EXPECT_EQ(style->ProcessZoralTimeLine(host->AppInfo(), &timeline, &preview), S_OK);
    std::string xtl = timeline ? platform::des::WriteXtl(timeline) : std::string();
    timeline.Release();
    EndStyleThenHost(style, host);
    return xtl;
  }

  static void ExpectEffectsLaid(const FiveCompositorsStyle& style) {
    std::size_t pictures = 0, pictureEffects = 0, onsetEffects = 0, eventEffects = 0;
    for (const ShotRecord& record : style.laidMedia) pictures += record.picture;
    for (std::size_t k = 0; k < style.laid.size(); ++k) {
      const CLSID& clsid = ClassOf(style.laid[k]);
      if (clsid == destl::outside::PictureRenderer::kClsid) {
        ++pictureEffects;
        ASSERT_GE(style.laidSegments[k], 0);
        EXPECT_TRUE(style.laidMedia.at(static_cast<std::size_t>(style.laidSegments[k])).picture) << k;
      }
      onsetEffects += clsid == destl::clsids::kTransformAA478761;
      eventEffects += clsid == destl::clsids::kTransform63D853E0;
    }
    EXPECT_GT(pictures, 0u);
    EXPECT_EQ(pictureEffects, pictures) << "one effect for every picture segment";
    EXPECT_GT(onsetEffects, 0u);
    EXPECT_GT(eventEffects, 0u);
  }

  testing_support::PrivateRegistry registry_;
};

TEST_F(CompositorStepTest, TheSameSeedGivesTheSameMovie) {
  const std::string first = ConstructExample();
  EXPECT_NE(first.find("986644D1-6A97-4C23-8BA7-CD67B11463E1"), std::string::npos) << "picture effects written";
  EXPECT_EQ(ConstructExample(), first);
}

}  // namespace
