#include "DXTEffectFilters/testing/ShadeworkFixture.h"

#include <algorithm>
#include <cstdlib>

#include "DXTEffectFilters/ShadeworkModule.h"

namespace shadework_testing {

Frame FrameOf(const testing_support::Picture& picture) {
  Frame frame;
  frame.reserve(picture.pixels.size());
  for (const auto& p : picture.pixels) frame.push_back(testing_support::Argb(p));
  return frame;
}

Frame UniformFrame(int width, int height, std::uint32_t argb) {
  return Frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
}

Frame GradientFrame(int width, int height) { return FrameOf(testing_support::GradientPicture(width, height)); }

int InteriorDifference(const Frame& a, const Frame& b, int width, int height, int border) {
  int largest = 0;
  for (int y = border; y < height - border; ++y)
    for (int x = border; x < width - border; ++x)
      for (int shift : {0, 8, 16, 24}) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        largest = std::max(largest, std::abs(Channel(a[i], shift) - Channel(b[i], shift)));
      }
  return largest;
}

void RendererTest::SetUp() {
  baseline_ = platform::d3d9::LiveObjectCount();
  ASSERT_EQ(renderer_.CreateHiddenWindow("zoral_D3DWINDOW_TEST"), S_OK);
}

void RendererTest::TearDown() {
  renderer_.ReleaseResources();
  renderer_.ReleaseDeviceAndEffect(false);
  renderer_.DestroyHiddenWindow();
  EXPECT_EQ(platform::d3d9::LiveObjectCount(), baseline_) << "Direct3D objects left alive";
}

void RendererTest::Initialize(std::uint16_t source) {
  ASSERT_EQ(renderer_.Initialize(source, false), S_OK);
  ASSERT_TRUE(renderer_.ShadersUsable());
}

void ModuleStateTest::SetUp() {
  baseline_ = platform::d3d9::LiveObjectCount();
  LoadShadework();
}

void ModuleStateTest::TearDown() {
  UnloadShadework();
  EXPECT_EQ(platform::d3d9::LiveObjectCount(), baseline_) << "Direct3D objects left alive";
}

}  // namespace shadework_testing
