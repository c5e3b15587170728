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
#include "engine/testing/ExampleConstruction.h"
#include "engine/testing/ScriptedStyle.h"
#include "platform/atl/atl.h"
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
    AddEventCandidates(*decayComp_, *oneOffComp_);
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
    return ConstructExampleXtl<FiveCompositorsStyle>([](FiveCompositorsStyle&) {}, ExpectEffectsLaid);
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
