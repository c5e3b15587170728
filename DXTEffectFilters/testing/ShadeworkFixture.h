#pragma once
// What the tests of Shadework share: frames as the renderer takes them, a
// renderer of the test's own on a hidden window, and the module-wide state set
// up as the module's load step sets it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DXTEffectFilters/EffectRenderer.h"
#include "DXTEffectFilters/GdiplusSession.h"
#include "platform/base/fault.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/fixtures/PictureFiles.h"

namespace shadework_testing {

// 32-bit pixels, B, G, R, A in memory (0xAARRGGBB values), rows from the top.
using Frame = std::vector<std::uint32_t>;

Frame FrameOf(const testing_support::Picture& picture);
Frame UniformFrame(int width, int height, std::uint32_t argb);
// Smooth: what a resampled copy keeps within a step or two.
Frame GradientFrame(int width, int height);

// One 8-bit channel of a pixel: 16 red, 8 green, 0 blue, 24 alpha.
inline int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
// The largest difference of any channel between two frames, over the pixels
// at least `border` pixels away from every edge.
int InteriorDifference(const Frame& a, const Frame& b, int width, int height, int border = 1);

// The test source of the renderer's anchors (testing/Copy.fx), carried by the
// test executable as RT_RCDATA 901.
inline constexpr std::uint16_t kCopySource = 901;

// A renderer of the test's own on a hidden window, GDI+ started; every
// Direct3D object it made is gone when the test ends.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Initialize with `source`; expects success.
  void Initialize(std::uint16_t source);
  // Uploads `frame`, runs `setter` (returning an HRESULT), renders
  // `technique` in one pass (or several) and reads the frame back.
  template <class Setter>
  Frame Render(const Frame& frame, int width, int height, Setter setter, const std::string& technique,
               bool multiPass = false) {
    EXPECT_EQ(renderer_.UploadFrame(frame.data(), width, height, std::addressof(renderer_.VideoTexture()), "videoTexture"), S_OK);
    EXPECT_EQ(setter(), S_OK);
    EXPECT_EQ(multiPass ? renderer_.RenderMultiPass(technique) : renderer_.RenderSinglePass(technique, 214, 214, 222),
              S_OK);
    Frame out(frame.size(), 0);
    EXPECT_EQ(renderer_.ReadBackFrame(out.data(), width, height), S_OK);
    return out;
  }

  platform::fault::Scope faults_;
  platform::d3d9::ControlScope control_;
  GdiplusSession gdiplus_;
  EffectRenderer renderer_;
  long baseline_ = 0;
};

// The module-wide state as the module's load step sets it up (a private
// registry for the screen-saver guard), and the unload step after the test.
class ModuleStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  testing_support::PrivateRegistry registry_;
  platform::fault::Scope faults_;
  platform::d3d9::ControlScope control_;
  long baseline_ = 0;
};

}  // namespace shadework_testing
