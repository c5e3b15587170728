// The effect techniques: their twins one vertex or value at a time, the
// pictures each technique makes through the renderer, and the device's fast
// path held to its straightforward one on every technique.
#include "DXTEffectFilters/shaders/Effects.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>

#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "DXTEffectFilters/testing/TwinUniforms.h"
#include "platform/d3dx9/LaneIsa.h"
#include "tests/support/TempDir.h"

namespace {

using namespace shadework_testing;
using platform::d3d9::VertexInput;
using platform::hlsl::float3;
using platform::hlsl::float4;

using Twins = TwinUniforms<Effects>;

// True only when all three components are neither NaN nor infinite; the basis tests apply it to
// each tangent, binormal and normal.
bool Finite(float3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// With progress 0 and range 0.65, a vertex at x 1.5 must stay exactly flat, at z 0 with the normal
// (0, 0, 1). One at x 0.3 must be lifted off the plane, with its normal tilted so that its z drops
// below 1.
TEST(EffectTwins, TheShockWaveMovesOnlyTheBand) {
  Twins twins;
  twins.Set("gSemiDiagonalRange", 0);  // progress 0
  twins.Set("gRange", 0.65f);
  twins.Set("gWaveLengthFactor", 10);
  const auto outside = twins.get().ShockWave(float3(1.5f, 0, 0), 0.6f);
  EXPECT_EQ(outside.Position.z, 0.0f);
  EXPECT_EQ(outside.Normal.x, 0.0f);
  EXPECT_EQ(outside.Normal.y, 0.0f);
  EXPECT_EQ(outside.Normal.z, 1.0f);
  const auto inside = twins.get().ShockWave(float3(0.3f, 0, 0), 0.6f);
  EXPECT_NE(inside.Position.z, 0.0f);
  EXPECT_LT(inside.Normal.z, 1.0f);
}

// The vertex may move only while its local time t = time − r lies strictly between 0 and
// gTimeLimit (0.5), with gWaveLengthInv 1. Its normal must be finite at every time, moving or not.
TEST(EffectTwins, TrailingWavesMoveOnlyBetweenTheFrontAndTheTimeLimit) {
  Twins twins;
  twins.Set("gWaveLengthInv", 1);
  twins.Set("gTimeLimit", 0.5f);
  twins.Set("gSourceFreq", 6.2831855f * 8);
  twins.Set("gSourceDecay", 0.693147f * 3.2f);
  twins.Set("gSourceDecayLimit", 0.3f);
  twins.Set("gEnergyLoss", 0.693147f * 4);
  const float3 p(0.5f, 0.5f, 0);  // r = 0.714
  for (float time : {0.2f, 0.714f, 1.3f, 2.0f}) {
    twins.Set("gTime", time);
    const auto s = twins.get().TrailingWaves(p, 1.6f);
    // r = √(0.5² + 0.5² + 0.01) = √0.51 ≈ 0.7141. For example, time 1.3 gives t ≈ 0.586, past the
    // limit, so z must stay 0, and time 0.714 gives t just below 0, so the front has not yet
    // arrived.
    const float t = time - std::sqrt(0.5f * 0.5f * 2 + 0.01f);
    const bool moving = t > 0 && t < 0.5f;
    EXPECT_EQ(s.Position.z != 0.0f, moving) << "time " << time;
    EXPECT_TRUE(Finite(s.Normal));
  }
}

// The vertex lies exactly on the centre (0.5, −1), so its offset from the centre is zero in both x
// and y. TrailingWaves and Flutter must still give a finite tangent, binormal and normal there,
// and Flutter's normal must point straight up to within 1e-6.
TEST(EffectTwins, AVertexAtTheCentreKeepsADefinedBasis) {
  Twins twins;
  twins.Set("gCentrePointX", 0.5f);
  twins.Set("gCentrePointY", -1);
  twins.Set("gTime", 0.3f);
  twins.Set("gTimeLimit", 1);
  twins.Set("gWaveLengthInv", 1);
  twins.Set("gSourceFreq", 10);
  const float3 centre(0.5f, -1, 0);
  for (const auto& s : {twins.get().TrailingWaves(centre, 1.6f), twins.get().Flutter(centre)}) {
    EXPECT_TRUE(Finite(s.Tangent));
    EXPECT_TRUE(Finite(s.Binormal));
    EXPECT_TRUE(Finite(s.Normal));
  }
  const auto flutter = twins.get().Flutter(centre);
  EXPECT_NEAR(flutter.Normal.z, 1.0f, 1e-6);
}

// With identity matrices the twin's outputs can be read directly: the relief height comes in
// through TexCoord[1].x and the bent normal goes out in TexCoord[3]. At warp 0, every height
// within gMaxWarpHeight (0, −0.2 and −0.5 against 0.5) must be flattened to z 0 with the normal
// (0, 0, 1).
TEST(EffectTwins, ShapeWarpAtWarpZeroIsFlat) {
  Twins twins;
  twins.SetIdentity("gWorldViewProj");
  twins.SetIdentity("gWorldTransform");
  twins.Set("gFAR", 1);
  twins.Set("gMaxWarpHeight", 0.5f);
  twins.Set("gWarpParam", 0);
  for (float z : {0.0f, -0.2f, -0.5f}) {
    VertexInput in;
    in.Position = float3(0.25f, -0.5f, 0);
    in.Normal = float3(0.6f, 0, 0.8f);
    in.TexCoord[1] = float4(z, 0, 0, 1);
    const auto out = twins.get().ShapeWarpVS(in);
    EXPECT_EQ(out.Position.z, 0.0f) << z;
    EXPECT_EQ(out.TexCoord[3].x, 0.0f) << z;
    EXPECT_EQ(out.TexCoord[3].z, 1.0f) << z;
  }
  // With no maximum height the relief is not flattened, and the normal stays unbent.
  twins.Set("gMaxWarpHeight", 0);
  VertexInput deep;
  deep.Normal = float3(0.6f, 0, 0.8f);
  deep.TexCoord[1] = float4(-0.2f, 0, 0, 1);
  // With gMaxWarpHeight 0, the height −0.2 passes through unchanged, while the normal still comes
  // out with x 0 and z 1 rather than the input's (0.6, 0, 0.8).
  const auto unbent = twins.get().ShapeWarpVS(deep);
  EXPECT_FLOAT_EQ(unbent.Position.z, -0.2f);
  EXPECT_EQ(unbent.TexCoord[3].x, 0.0f);
  EXPECT_EQ(unbent.TexCoord[3].z, 1.0f);
  // Warp 1 shows the relief and bends the normal.
  twins.Set("gMaxWarpHeight", 0.5f);
  twins.Set("gWarpParam", 1);
  VertexInput in;
  in.Normal = float3(0.6f, 0, 0.8f);
  in.TexCoord[1] = float4(-0.5f, 0, 0, 1);
  // At warp 1 the full height −0.5 appears, and the normal takes the input's x of 0.6.
  const auto out = twins.get().ShapeWarpVS(in);
  EXPECT_EQ(out.Position.z, -0.5f);
  EXPECT_FLOAT_EQ(out.TexCoord[3].x, 0.6f);
}

// Median3 must give 2 for all six orderings of 1, 2 and 3, and for the repeated value in (2, 2,
// 1). The Level cases show rounding up to the next eighth: 0.3 × 8 = 2.4 goes to 3/8 = 0.375, and
// 0.125, which lies exactly on an eighth, still rises to 0.25. Both 0.875 and 1 give 1.
TEST(EffectTwins, MediansAndLevels) {
  for (auto [a, b, c] : {std::array{1.f, 2.f, 3.f}, {1.f, 3.f, 2.f}, {2.f, 1.f, 3.f}, {2.f, 3.f, 1.f},
                         {3.f, 1.f, 2.f}, {3.f, 2.f, 1.f}, {2.f, 2.f, 1.f}})
    EXPECT_EQ(Effects::Median3(a, b, c), 2.f) << a << b << c;
  struct Case {
    float x, level;
  };
  for (const Case& c : {Case{0, 0.125f}, Case{0.124f, 0.125f}, Case{0.125f, 0.25f}, Case{0.3f, 0.375f},
                        Case{0.875f, 1}, Case{1, 1}})
    EXPECT_EQ(Effects::Level(c.x), c.level) << c.x;
}

// The techniques rendered by the effect renderer with the module's source.
class TechniqueTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    Initialize(201);
  }
  // Renders one technique with SetFilterParams as the parameter step, passing the frame size as
  // floats, 0.5, and inpaint as the last argument. The edge test below shows inpaint weighting the
  // edge grey (1) against the picture (0). multiPass is set for the median and posterize
  // techniques.
  Frame Filter(const Frame& in, int width, int height, const std::string& technique, float inpaint = 1,
               bool multiPass = false) {
    return Render(
        in, width, height,
        [&] {
          return renderer_.SetFilterParams(static_cast<float>(width), static_cast<float>(height), 0.5f, inpaint);
        },
        technique, multiPass);
  }
  // Every interior pixel is `argb` within `tolerance` in each channel.
  static void ExpectInterior(const Frame& out, int width, int height, std::uint32_t argb, int tolerance,
                             const char* what) {
    EXPECT_LE(InteriorDifference(out, UniformFrame(width, height, argb), width, height), tolerance) << what;
  }
};

// Alpha 0.9 × 255 = 229.5 rounds to 0xE6, and blue 0.9781 × 255 ≈ 249.4 rounds to 0xF9. Red and
// green exceed 1 and saturate at 0xFF, and each channel may be off by one step.
TEST_F(TechniqueTest, SepiaOfWhite) {
  const Frame out = Filter(UniformFrame(16, 12, 0xFFFFFFFF), 16, 12, "sepiatone");
  ExpectInterior(out, 16, 12, 0xE6FFFFF9, 1, "(1.2051, 1.0701, 0.9781) clamped, alpha 0.9");
}

// A uniform picture has zero gradients, so the magnitude is 0 and the grey is 1. At inpaint 1 the
// pixel is (1, 1, 1) × (0.98, 1, 0.8) = (250, 255, 204). At inpaint 0 it is the picture's 128
// times the same tint: 0.98 × 128 ≈ 125 (0x7D), 128 (0x80) and 0.8 × 128 ≈ 102 (0x66).
TEST_F(TechniqueTest, EdgeDetectOfAUniformPicture) {
  ExpectInterior(Filter(UniformFrame(16, 12, 0xFF808080), 16, 12, "edgedetect", 1), 16, 12, 0xFFFAFFCC, 1,
                 "no edge: light yellow ground");
  ExpectInterior(Filter(UniformFrame(16, 12, 0xFF808080), 16, 12, "edgedetect", 0), 16, 12, 0xFF7D8066, 1,
                 "the picture tinted");
}

// One white pixel among black: every 3 × 3 window holds at most one bright value, so each median
// of three it feeds is black.
TEST_F(TechniqueTest, TheMedianFilterRemovesASingleBrightPixel) {
  Frame in = UniformFrame(16, 16, 0xFF000000);
  in[8 * 16 + 8] = 0xFFFFFFFF;
  ExpectInterior(Filter(in, 16, 16, "medianfilter", 1, true), 16, 16, 0xFF000000, 1, "the pixel disappears");
}

// 3 × 3 median of row medians, applied twice to every channel.
Frame MedianTwice(const Frame& in, int width, int height) {
  // Median of three as max(min(a, b), min(max(a, b), c)). For (3, 1, 2), min(a, b) is 1 and
  // min(max(a, b), c) = min(3, 2) = 2, so the max gives 2.
  auto median3 = [](int a, int b, int c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
  Frame frame = in;
  // Each round reads only from frame and writes into next, so a pixel already filtered in this
  // round never feeds its neighbours' windows. The outer rows and columns are copied unchanged
  // from the previous round.
  for (int round = 0; round < 2; ++round) {
    Frame next = frame;
    for (int y = 1; y < height - 1; ++y)
      for (int x = 1; x < width - 1; ++x) {
        // Alpha starts fully opaque, and the colour channels at bit shifts 0, 8 and 16 are filled
        // in one at a time.
        std::uint32_t pixel = 0xFF000000;
        for (int shift : {0, 8, 16}) {
          int rows[3];
          for (int dy = -1; dy <= 1; ++dy) {
            auto at = [&](int dx) {
              return Channel(frame[static_cast<std::size_t>(y + dy) * width + x + dx], shift);
            };
            // rows[dy + 1] holds the median of the three pixels of row y + dy around column x.
            rows[dy + 1] = median3(at(-1), at(0), at(1));
          }
          pixel |= static_cast<std::uint32_t>(median3(rows[0], rows[1], rows[2])) << shift;
        }
        next[static_cast<std::size_t>(y) * width + x] = pixel;
      }
    frame = next;
  }
  return frame;
}

TEST_F(TechniqueTest, TheMedianFilterIsTheMedianOfRowMediansTwice) {
  const Frame in = FrameOf(testing_support::PatternPicture(24, 20));
  const Frame out = Filter(in, 24, 20, "medianfilter", 1, true);
  EXPECT_LE(InteriorDifference(out, MedianTwice(in, 24, 20), 24, 20, 2), 8);
}

// 0x4D is 77, or 77/255 ≈ 0.302. On a uniform picture the cross average is that same value; Level
// raises it to 0.375, and 0.375 × 255 ≈ 95.6 gives 0x60 in every channel.
TEST_F(TechniqueTest, PosterizeGivesEightLevelsPerChannel) {
  ExpectInterior(Filter(UniformFrame(16, 12, 0xFF4D4D4D), 16, 12, "posterize", 1, true), 16, 12, 0xFF606060, 1,
                 "0.3 -> 0.375");
}

TEST_F(TechniqueTest, ShapeWarpWithoutReliefOnlyDimsThePicture) {
  // gMaxWarpHeight was never set: the normal stays (0, 0, 1), the light within 0.8 to 0.9.
  const Frame in = UniformFrame(16, 12, 0xFFC8C8C8);
  auto shapeWarp = [&](float warp) {
    return Render(in, 16, 12, [&] { return renderer_.SetShapeWarpParams(16.0f / 12, 0.5f, warp); }, "shapewarp");
  };
  const Frame flat = shapeWarp(0);
  // Row 6, column 8 of the 16 × 12 frame, read in its red channel.
  EXPECT_NEAR(Channel(flat[6 * 16 + 8], 16), 180, 1) << "200 x 0.9 at the centre";
  for (std::uint32_t pixel : flat) {
    // Green never drops below 200 × 0.8 = 160, the lower bound of ShapeWarpPS's clamp, and alpha
    // stays 255.
    EXPECT_GE(Channel(pixel, 8), 160) << "never below 0.8";
    EXPECT_EQ(Channel(pixel, 24), 255);
  }

  // A relief within the maximum height is flat again at warp 0.
  testing_support::TempDir dir;
  // A black 8 × 8 height map with white pixels at (3, 3) and (4, 4) is written as a PNG and
  // applied. Warp 0 must then reproduce the frame rendered without a map byte for byte, and warp 1
  // must differ from it.
  testing_support::Picture relief(8, 8, {0, 0, 0, 255});
  relief.at(3, 3) = relief.at(4, 4) = {255, 255, 255, 255};
  testing_support::WritePng(dir.path() / "relief.png", relief);
  renderer_.RaiseHeightMapPending();
  ASSERT_EQ(renderer_.ApplyHeightMap((dir.path() / "relief.png").string(), 0.5f, 0, 255), S_OK);
  EXPECT_EQ(shapeWarp(0), flat);
  EXPECT_NE(shapeWarp(1), flat);
}

// Every technique gives the same bytes on the device's fast path, its pixel
// programs on every instruction set the machine has, and on its
// straightforward one, at sizes that are and are not multiples of the bands.
TEST_F(TechniqueTest, TheFastPathMatchesTheReferencePathOnEveryTechnique) {
  const platform::hlsl::LaneIsaKept kept;
  struct Technique {
    const char* name;
    bool multiPass;
    std::function<HRESULT(EffectRenderer&, float aspect, float width, float height)> setter;
  };
  // Each entry pairs a technique name with the parameter call it needs. The wave and shape setters
  // ignore the width and height, and the filter setters ignore the aspect; medianfilter and
  // posterize are the two rendered with multiPass.
  const Technique techniques[] = {
      {"ripplewave", false, [](EffectRenderer& r, float a, float, float) { return r.SetRippleWaveParams(a, 0.3f, 0.5f, -0.4f); }},
      {"manyripplewaves", false,
       [](EffectRenderer& r, float a, float, float) { return r.SetManyRippleWavesParams(a, 0.3f, 0.2f, 0.1f, 1.6f, 0.5f, 0.4f, 8, 1, 4); }},
      {"flagflutter", false, [](EffectRenderer& r, float a, float, float) { return r.SetFlagFlutterParams(a, 0.4f); }},
      {"shapewarp", false, [](EffectRenderer& r, float a, float, float) { return r.SetShapeWarpParams(a, 0.4f, 0.7f); }},
      {"edgedetect", false, [](EffectRenderer& r, float, float w, float h) { return r.SetFilterParams(w, h, 0.5f, 0.6f); }},
      {"sepiatone", false, [](EffectRenderer& r, float, float w, float h) { return r.SetFilterParams(w, h, 0.5f, 1); }},
      {"medianfilter", true, [](EffectRenderer& r, float, float w, float h) { return r.SetFilterParams(w, h, 0.5f, 1); }},
      {"posterize", true, [](EffectRenderer& r, float, float w, float h) { return r.SetFilterParams(w, h, 0.5f, 1); }},
  };
  for (auto size : {std::pair{37, 29}, std::pair{64, 48}, std::pair{130, 67}}) {
    const int width = size.first, height = size.second;
    const Frame in = FrameOf(testing_support::PatternPicture(width, height));
    for (const Technique& t : techniques) {
      // render is handed over as a callable rather than a finished frame; each call runs the
      // setter again and renders from in.
      const auto render = [&] {
        return Render(
            in, width, height,
            [&] {
              // The aspect is divided in float, so 37/29 gives about 1.276 rather than the integer
              // 1.
              return t.setter(renderer_, static_cast<float>(width) / static_cast<float>(height),
                              static_cast<float>(width), static_cast<float>(height));
            },
            t.name, t.multiPass);
      };
      ExpectEveryFastPathGivesTheReference(render, std::string(t.name) + " at " + std::to_string(width) + "x" + std::to_string(height));
    }
  }
}

}  // namespace
