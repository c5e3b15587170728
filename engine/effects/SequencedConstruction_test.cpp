// A whole construction of the example media with the engine's five
// compositors and overlay animations laid by a sequencer in the style's
// compositor hook: pictures get their effects, the overlays and their sounds
// reach the movie, and the same seed gives the same movie.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ProgressState.h"
#include "engine/effects/testing/OverlayStyle.h"
#include "engine/testing/ExampleConstruction.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/support/TempDir.h"
#include "timeline/OutsideTransforms.h"

namespace {

using testing_support::OverlayStyle;

class SequencedConstructionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ProgressState::Module().ResetForTesting();
    testing_support::WriteOverlayFolder(folder_.path());
  }
  void TearDown() override { CoUninitialize(); }

  // Constructs the example with the overlays of the folder and writes it as
  // XTL; checks what was laid on the way.
  std::string ConstructExample() {
    const std::u16string overlays = testing_support::OverlayFolderText(folder_.path());
    return ConstructExampleXtl<OverlayStyle>([&](OverlayStyle& style) { style.overlayFolder = overlays; },
                                             ExpectLaid);
  }

  static void ExpectLaid(const OverlayStyle& style) {
    std::size_t pictures = 0, pictureEffects = 0, overlays = 0;
    for (const ShotRecord& record : style.laidMedia) pictures += record.picture;
    for (std::size_t k = 0; k < style.laid.size(); ++k) {
      const CLSID& clsid = ClassOf(style.laid[k]);
      if (clsid == destl::outside::PictureRenderer::kClsid) ++pictureEffects;
      if (clsid != destl::outside::MooPlayer::kClsid && clsid != destl::outside::PlacementWrapper::kClsid) continue;
      ++overlays;
      EXPECT_EQ(style.laidSegments[k], -1);
      EXPECT_LT(style.laidSpans[k].first, style.laidSpans[k].second);
    }
    EXPECT_GT(pictures, 0u);
    EXPECT_EQ(pictureEffects, pictures) << "one effect for every picture segment";
    EXPECT_GT(overlays, 2u) << "intro, outro and middle animations";
    EXPECT_EQ(overlays, style.overlays.placed);
    EXPECT_EQ(style.overlays.lookUpDecodes, 0u) << "durations are read without decoding element pictures";
  }

  testing_support::PrivateRegistry registry_;
  testing_support::TempDir folder_;
};

TEST_F(SequencedConstructionTest, OverlaysAndTheirSoundsReachTheMovieAndTheSameSeedGivesTheSameMovie) {
  const std::string first = ConstructExample();
  EXPECT_NE(first.find("AE5B5C4A-4721-4077-B148-29591ECBF609"), std::string::npos) << "overlay animations written";
  EXPECT_NE(first.find("1E680528-EBD9-4F0F-AD2F-B01ED04EE903"), std::string::npos) << "placements written";
  EXPECT_NE(first.find("001.moo"), std::string::npos) << "the intro";
  EXPECT_NE(first.find("023.moo"), std::string::npos) << "the outro";
  EXPECT_NE(first.find("sfx/whoosh.mp3"), std::string::npos) << "the intro's sounds";
  EXPECT_EQ(ConstructExample(), first);
}

}  // namespace
