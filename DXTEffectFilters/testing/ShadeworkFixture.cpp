/*
 * Builds the frames, bump maps and DirectX Transform pictures that the Shadework tests feed their
 * renderers, and the checks they run on the results. Frames are 0xAARRGGBB words in row order, top
 * row first. DxPicture splits each word into the four DXSAMPLE bytes, lowest byte first, and
 * InteriorDifference compares frames one channel at a time. ModuleStateTest brackets each test
 * with the module's load and unload steps and compares the Direct3D live-object count before and
 * after.
 */
#include "DXTEffectFilters/testing/ShadeworkFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "DXTEffectFilters/ShadeworkModule.h"
#include "platform/d3dx9/DdsFile.h"
#include "platform/d3dx9/LaneIsa.h"

namespace shadework_testing {

Frame FrameOf(const testing_support::Picture& picture) {
  Frame frame;
  frame.reserve(picture.pixels.size());
  for (const auto& p : picture.pixels) frame.push_back(testing_support::Argb(p));
  return frame;
}

Frame UniformFrame(int width, int height, std::uint32_t argb) {
  // Both sizes are cast before multiplying, so the product is computed as size_t rather than int.
  return Frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), argb);
}

Frame GradientFrame(int width, int height) { return FrameOf(testing_support::GradientPicture(width, height)); }

namespace {

Frame Ramp(int width, int height, int shift, bool vertical) {
  Frame frame(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int along = vertical ? y : x, length = vertical ? height : width;
      // With length 5, along 0..4 gives 0, 63, 127, 191, 255. A length of 1 gives 0, which avoids
      // dividing by zero.
      const auto value = static_cast<std::uint32_t>(length > 1 ? along * 255 / (length - 1) : 0);
      // The shift picks the channel. For example, 127 with shift 8 gives 0xFF007F00.
      frame[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | value << shift;
    }
  return frame;
}

}  // namespace

Frame HorizontalRamp(int width, int height, int shift) { return Ramp(width, height, shift, false); }
Frame VerticalRamp(int width, int height, int shift) { return Ramp(width, height, shift, true); }

std::vector<std::uint8_t> BumpMapDds(int width, int height, std::uint32_t seed) {
  platform::d3dx9::TextureImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), true, {}};
  std::uint32_t state = seed;
  for (int i = 0; i < width * height; ++i) {
    std::uint8_t x = 128, y = 128;
    // For seed 0, every pixel keeps x = y = 128. Otherwise a linear congruential step runs once
    // per pixel: bits 24-31 give x and bits 16-23 give y.
    if (seed != 0) {
      state = state * 1664525u + 1013904223u;
      x = static_cast<std::uint8_t>(state >> 24);
      y = static_cast<std::uint8_t>(state >> 16);
    }
    // Red carries x and green carries y. Blue and alpha stay at 255.
    for (std::uint8_t byte : {std::uint8_t{255}, y, x, std::uint8_t{255}}) image.pixels.push_back(byte);  // B, G, R, A
  }
  return platform::d3dx9::WriteDds(image);
}

platform::dxtrans::Picture DxPicture(const Frame& frame, int width, int height) {
  platform::dxtrans::Picture picture{width, height, {}};
  // Bytes are taken from the lowest up, into blue, green, red and alpha in turn.
  for (std::uint32_t argb : frame)
    picture.samples.push_back({static_cast<BYTE>(argb), static_cast<BYTE>(argb >> 8), static_cast<BYTE>(argb >> 16),
                               static_cast<BYTE>(argb >> 24)});
  return picture;
}

long GreenPixels(const platform::dxtrans::Picture& picture) {
  long count = 0;
  // Starting at a tenth of each dimension skips the top and left margins. For example, 320x240 is
  // counted from x 32 and y 24.
  for (LONG y = picture.height / 10; y < picture.height; ++y)
    for (LONG x = picture.width / 10; x < picture.width; ++x) {
      const DXSAMPLE s = picture.at(x, y);
      // The comparison adds 1 for each bright green pixel with little red and blue.
      count += s.Green > 200 && s.Red < 60 && s.Blue < 60;
    }
  return count;
}

float FloatOf(ID3DXEffect* effect, const char* name) {
  // If the read fails, the EXPECT records the failure and the NaN is still returned.
  float value = NAN;
  EXPECT_EQ(effect->GetFloat(name, &value), S_OK) << name;
  return value;
}

D3DXMATRIX MatrixOf(ID3DXEffect* effect, const char* name) {
  D3DXMATRIX m{};
  EXPECT_EQ(effect->GetMatrix(name, &m), S_OK) << name;
  return m;
}

int InteriorDifference(const Frame& a, const Frame& b, int width, int height, int border) {
  int largest = 0;
  // With width 4 and border 1, x runs over 1..2. If twice the border reaches the width or height,
  // no pixel is compared and the result is 0.
  for (int y = border; y < height - border; ++y)
    for (int x = border; x < width - border; ++x)
      for (int shift : {0, 8, 16, 24}) {
        const std::size_t i = static_cast<std::size_t>(y) * width + x;
        largest = std::max(largest, std::abs(Channel(a[i], shift) - Channel(b[i], shift)));
      }
  return largest;
}

void ModuleStateTest::SetUp() {
  // The count is taken before loading, so objects the load step makes are counted against
  // TearDown.
  baseline_ = platform::d3d9::LiveObjectCount();
  LoadShadework();
}

void ModuleStateTest::TearDown() {
  // Unloading comes before the count, so the unload step must free what the load step made.
  UnloadShadework();
  EXPECT_EQ(platform::d3d9::LiveObjectCount(), baseline_) << "Direct3D objects left alive";
}

void ExpectEveryFastPathGivesTheReference(const std::function<Frame()>& render, const std::string& what) {
  // The reference is rendered once. render is then called once for each available lane instruction
  // set.
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Reference);
  const Frame reference = render();
  platform::d3d9::SetRenderPath(platform::d3d9::RenderPath::Fast);
  for (platform::hlsl::LaneIsa isa : platform::hlsl::AvailableLaneIsas()) {
    // A set that cannot be selected stops the whole check. Otherwise the last set tried stays
    // selected afterwards.
    ASSERT_TRUE(platform::hlsl::SetLaneIsa(isa));
    EXPECT_EQ(render(), reference) << what << " on " << platform::hlsl::LaneIsaName(isa);
  }
}

}  // namespace shadework_testing
