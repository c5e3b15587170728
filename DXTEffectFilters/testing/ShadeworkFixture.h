#pragma once
// What the tests of Shadework share: frames as the renderer takes them, a
// renderer of the test's own on a hidden window, and the module-wide state set
// up as the module's load step sets it.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DXTEffectFilters/EffectRenderer.h"
#include "DXTEffectFilters/GdiplusSession.h"
#include "DXTEffectFilters/TransitionRenderer.h"
#include "platform/base/fault.h"
#include "platform/d3d9/D3DControl.h"
#include "platform/dxtrans/Picture.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "tests/fixtures/PictureFiles.h"

namespace shadework_testing {

// 32-bit pixels, B, G, R, A in memory (0xAARRGGBB values), rows from the top.
using Frame = std::vector<std::uint32_t>;

Frame FrameOf(const testing_support::Picture& picture);
Frame UniformFrame(int width, int height, std::uint32_t argb);
// Smooth: what a resampled copy keeps within a step or two.
Frame GradientFrame(int width, int height);
// Opaque, black but for one channel (shift 16 red, 8 green, 0 blue) rising
// from 0 at the left (top) to 255 at the right (bottom).
Frame HorizontalRamp(int width, int height, int shift);
Frame VerticalRamp(int width, int height, int shift);

// A DDS bump map (A8R8G8B8, one level): normals of a noise drawn from `seed`,
// or all (0, 0, 1) for seed 0.
std::vector<std::uint8_t> BumpMapDds(int width, int height, std::uint32_t seed);

// One 8-bit channel of a pixel: 16 red, 8 green, 0 blue, 24 alpha.
inline int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFF); }
// The largest difference of any channel between two frames, over the pixels
// at least `border` pixels away from every edge.
int InteriorDifference(const Frame& a, const Frame& b, int width, int height, int border = 1);

// Renders once on the reference path, then on the fast path with each lane
// instruction set the machine has, expecting the reference's bytes each time.
void ExpectEveryFastPathGivesTheReference(const std::function<Frame()>& render, const std::string& what);

// A frame as a DirectX Transform picture.
platform::dxtrans::Picture DxPicture(const Frame& frame, int width, int height);
// Pixels of the failure overlay's green in its layout rectangle.
long GreenPixels(const platform::dxtrans::Picture& picture);

// An effect's parameter as it stands (NaN, or zeros, when it cannot be read).
float FloatOf(ID3DXEffect* effect, const char* name);
D3DXMATRIX MatrixOf(ID3DXEffect* effect, const char* name);

// The test source of the renderer's anchors (testing/Copy.fx), carried by the
// test executable as RT_RCDATA 901.
inline constexpr std::uint16_t kCopySource = 901;

// A renderer of the test's own on a hidden window, GDI+ started; every
// Direct3D object it made is gone when the test ends.
template <class Renderer>
class RendererFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    baseline_ = platform::d3d9::LiveObjectCount();
    ASSERT_EQ(renderer_.CreateHiddenWindow("zoral_D3DWINDOW_TEST"), S_OK);
  }
  void TearDown() override {
    renderer_.ReleaseResources();
    renderer_.ReleaseDeviceAndEffect(false);
    renderer_.DestroyHiddenWindow();
    EXPECT_EQ(platform::d3d9::LiveObjectCount(), baseline_) << "Direct3D objects left alive";
  }
  // Initialize with `source`; expects success with usable shaders.
  void Initialize(std::uint16_t source) {
    ASSERT_EQ(renderer_.Initialize(source, false), S_OK);
    ASSERT_TRUE(renderer_.ShadersUsable());
  }
  float Uniform(const char* name) { return FloatOf(renderer_.Effect(), name); }
  D3DXMATRIX Matrix(const char* name) { return MatrixOf(renderer_.Effect(), name); }

  platform::fault::Scope faults_;
  platform::d3d9::ControlScope control_;
  GdiplusSession gdiplus_;
  Renderer renderer_;
  long baseline_ = 0;
};

// The effect renderer's.
class RendererTest : public RendererFixture<EffectRenderer> {
 protected:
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
};

// The transition renderer's.
class TransitionRendererTest : public RendererFixture<TransitionRenderer> {
 protected:
  // Uploads A and B, runs `setter`, renders `technique` and reads the frame back.
  template <class Setter>
  Frame Render(const Frame& a, const Frame& b, int width, int height, Setter setter, const std::string& technique) {
    EXPECT_EQ(renderer_.UploadFrames(a.data(), width, height, std::addressof(renderer_.TextureA()), "videoTextureA"), S_OK);
    EXPECT_EQ(renderer_.UploadFrames(b.data(), width, height, std::addressof(renderer_.TextureB()), "videoTextureB"), S_OK);
    EXPECT_EQ(setter(), S_OK);
    EXPECT_EQ(renderer_.RenderSinglePass(technique, 214, 214, 222), S_OK);
    Frame out(a.size(), 0);
    EXPECT_EQ(renderer_.ReadBackFrame(out.data(), width, height), S_OK);
    return out;
  }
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
