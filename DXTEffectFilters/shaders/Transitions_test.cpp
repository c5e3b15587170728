// The transition techniques: their twins one vertex at a time, the pictures
// each technique makes through the transition renderer, and the device's fast
// path held to its straightforward one on every technique.
#include "DXTEffectFilters/shaders/Transitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>

#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "DXTEffectFilters/testing/TwinUniforms.h"
#include "platform/d3dx9/LaneIsa.h"

namespace {

using namespace shadework_testing;
using platform::d3d9::VertexInput;
using platform::d3d9::VertexOutput;
using platform::hlsl::float2;
using platform::hlsl::float3;
using platform::hlsl::float4;

using Twins = TwinUniforms<Transitions>;

// Radians in one degree.
constexpr float kDegree = 0.017453292f;

// Copies the 16 elements row by row, _11 to _44, into the named uniform.
void SetMatrix(Twins& twins, const char* name, const D3DXMATRIX& m) {
  twins.Set(name, {m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24, m._31, m._32, m._33, m._34, m._41, m._42,
                   m._43, m._44});
}

// False as soon as any component of any of the vectors is NaN or infinite.
bool Finite(std::initializer_list<float4> values) {
  for (const float4& v : values)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || !std::isfinite(v.w)) return false;
  return true;
}

// The quad's corner 0: normal (0, 0, 1) and its three texture sets.
VertexInput QuadCorner() {
  VertexInput in;
  in.Position = float3(-1, 1, 0);
  in.Normal = float3(0, 0, 1);
  in.TexCoord[0] = float4(0, 0, 0, 1);
  // Set 1 moves corner 0's x to 1 and set 2 moves its y to 1: the coordinates FlipVS picks for B
  // when mirroring horizontally or vertically.
  in.TexCoord[1] = float4(1, 0, 0, 1);
  in.TexCoord[2] = float4(0, 1, 0, 1);
  return in;
}

TEST(TransitionTwins, TheFlipShowsBOnceTurnedPastHalfWayThroughTheMirroredCoordinates) {
  struct Case {
    float progress;
    bool vertical;
    float flag;
    float2 texB;  // corner 0's coordinates for B
  };
  for (const Case& c : {Case{0.25f, false, 0, {1, 0}}, Case{0.49f, false, 0, {1, 0}}, Case{0.5f, false, 1, {1, 0}},
                        Case{0.75f, false, 1, {1, 0}}, Case{0.6f, true, 1, {0, 1}}, Case{0.1f, true, 0, {0, 1}}}) {
    Twins twins;
    twins.Set("lookAtVector", {0, 0, 1});
    twins.Set("txType", c.vertical ? 1.0f : 0.0f);
    D3DXMATRIX world;
    const float turn = c.progress * 180 * kDegree;
    D3DXMatrixRotationYawPitchRoll(&world, c.vertical ? 0 : turn, c.vertical ? turn : 0, 0);
    SetMatrix(twins, "gWorldTransform", world);
    const VertexOutput out = twins.get().FlipVS(QuadCorner());
    EXPECT_EQ(out.TexCoord[2].x, c.flag) << c.progress;
    EXPECT_EQ(out.TexCoord[0].x, 0.0f) << "A keeps set 0";
    EXPECT_EQ(out.TexCoord[1].x, c.texB.x) << c.progress;
    EXPECT_EQ(out.TexCoord[1].y, c.texB.y) << c.progress;
  }
}

TEST(TransitionTwins, RippleWipeAtItsCentreKeepsADefinedBasis) {
  Twins twins;
  twins.SetIdentity("gWorldViewProj");
  twins.SetIdentity("gWorldToView");
  twins.Set("gFAR", 1.5f);
  twins.Set("gAmplitudeFactor", 1.6f);
  twins.Set("gTime", 0.3f);
  twins.Set("gTimeLimit", 0.5f);
  twins.Set("gWaveLengthInv", 0.3f);
  twins.Set("gSourceFreq", 50);
  twins.Set("gSourceDecay", 2.2f);
  twins.Set("gSourceDecayLimit", 0.3f);
  twins.Set("gEnergyLoss", 2.7f);
  twins.Set("gLightVector", {15, 0, 10, 1});
  VertexInput centre;  // the grid vertex at (0, 0), the default centre
  const VertexOutput out = twins.get().RippleWipeVS(centre);
  EXPECT_TRUE(Finite({out.Position, out.TexCoord[1], out.TexCoord[2], out.TexCoord[3]}));
  EXPECT_EQ(out.TexCoord[4].x, 1.0f) << "the front has passed the centre";
  // At gTime 0.1, t = 0.1 − 0.15 = −0.05, so the front has not reached the centre and Wipe is 0.
  twins.Set("gTime", 0.1f);
  EXPECT_EQ(twins.get().RippleWipeVS(centre).TexCoord[4].x, 0.0f) << "not yet: A";
}

// The ripple dissolve's shader scales the centre's x by the aspect, and the
// dispatch has already done so: the rings centre on x · aspect² of the grid.
TEST(TransitionTwins, TheRippleDissolveCentresOnXTimesTheAspectSquared) {
  Twins twins;
  twins.SetIdentity("gWorldViewProj");
  const float aspect = 16.0f / 9, q = 0.5f;
  twins.Set("gFAR", aspect);
  twins.Set("gRippleParam", q);
  const float centreX = 0.3f * aspect;  // CenterX 0.3, scaled once by the dispatch
  twins.Set("gCentrePointX", centreX);
  auto heightAt = [&](float gridX) {
    VertexInput in;
    in.Position = float3(gridX, 0, 0);
    return twins.get().RippleDissolveVS(in).Position.z;
  };
  // Where the grid reaches x · aspect², the distance is its least (0.1).
  EXPECT_FLOAT_EQ(heightAt(centreX), q * 0.25f * std::cos((0.1f + q) * 15));
  // At centreX / aspect, the stretched x is 0.533 against a centre at 0.948, so d ≈ √(0.415² +
  // 0.01) ≈ 0.427 and the cosine term changes.
  EXPECT_NE(heightAt(centreX / aspect), heightAt(centreX)) << "not at x · aspect";
}

// Without gRippleParam the pane is flat and its basis is the identity, so only the vertex
// position's shift is applied. The incident direction from the eye at z 5 must still be finite.
TEST(TransitionTwins, TheWateryPaneWithoutRipplesAndBumpsLooksStraightThrough) {
  Twins twins;
  twins.SetIdentity("gWorldViewProj");
  twins.SetIdentity("gWorldTransform");
  twins.SetIdentity("gWorldViewInverse");
  twins.Set("gEyePosition", {0, 0, 5, 0});
  VertexInput in;
  in.Position = float3(0.4f, -0.3f, 0);
  const VertexOutput out = twins.get().WateryDissolveVS(in);
  EXPECT_FLOAT_EQ(out.Position.x, 0.9f) << "moved by (0.5, -0.47)";
  EXPECT_FLOAT_EQ(out.Position.y, -0.77f);
  EXPECT_EQ(out.TexCoord[1].x, 0.4f) << "a flat pane: the basis is the identity";
  EXPECT_EQ(out.TexCoord[3].x, 1.0f);
  EXPECT_EQ(out.TexCoord[4].y, 1.0f);
  EXPECT_TRUE(Finite({out.TexCoord[2]}));
}

class TransitionTechniques : public TransitionRendererTest {
 protected:
  void SetUp() override {
    TransitionRendererTest::SetUp();
    Initialize(202);
  }
};

// Red A against green B. With progress exactly 0 or 1, the gProgress blend takes nothing from the
// other frame, whatever the lighting, so green must be 0 at the start and red 0 at the end. A
// 2-pixel margin is left out of the check.
TEST_F(TransitionTechniques, TheRippleDissolveCrossFadesTheLitFrames) {
  const int w = 24, h = 18;
  const Frame red = UniformFrame(w, h, 0xFFFF0000), green = UniformFrame(w, h, 0xFF00FF00);
  auto dissolve = [&](float progress) {
    return Render(red, green, w, h,
                  [&] { return renderer_.SetRippleDissolveParams(progress, 4.0f / 3, w, h, 0, 0, 0.4f); }, "ripple");
  };
  const Frame start = dissolve(0), end = dissolve(1);
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      EXPECT_EQ(Channel(start[i], 8), 0) << "only A at the start";
      EXPECT_EQ(Channel(end[i], 16), 0) << "only B at the end";
    }
}

// Progress 0 leaves A (no green) at the centre. At 0.5 the centre shows B (no red), while pixel
// (2, 2) near the corner still shows A.
TEST_F(TransitionTechniques, TheRippleWipeSpreadsBFromTheCentre) {
  const int w = 32, h = 24;
  const Frame red = UniformFrame(w, h, 0xFFFF0000), green = UniformFrame(w, h, 0xFF00FF00);
  auto wipe = [&](float progress) {
    return Render(red, green, w, h,
                  [&] { return renderer_.SetRippleWipeParams(4.0f / 3, progress, 0, 0, 1.6f, 0.5f, 0.4f, 8, 1, 4); },
                  "ripplewipe");
  };
  const Frame early = wipe(0), late = wipe(0.5f);
  const std::size_t centre = static_cast<std::size_t>(h / 2) * w + w / 2, corner = static_cast<std::size_t>(2) * w + 2;
  EXPECT_EQ(Channel(early[centre], 8), 0) << "A everywhere before the front leaves";
  EXPECT_EQ(Channel(late[centre], 16), 0) << "B behind the front";
  EXPECT_EQ(Channel(late[corner], 8), 0) << "A where it has not arrived";
}

// Every technique gives the same bytes on the device's fast path, its pixel
// programs on every instruction set the machine has, and on its
// straightforward one, at sizes that are and are not multiples of the bands.
TEST_F(TransitionTechniques, TheFastPathMatchesTheReferencePathOnEveryTechnique) {
  const platform::hlsl::LaneIsaKept kept;
  testing_support::TempDir dir;
  // A 16 × 16 bump map is written as a DDS file in the temporary directory. The directory lives
  // for the whole test, so its path stays valid for every watery dissolve render.
  const auto bumpBytes = BumpMapDds(16, 16, 5);
  const std::string bump = dir.Write("bump.dds", std::string(bumpBytes.begin(), bumpBytes.end())).string();
  struct Technique {
    const char* name;
    std::function<HRESULT(TransitionRenderer&, float aspect)> setter;
  };
  // flipTx appears twice: once with the horizontal and once with the vertical flip parameters.
  const Technique techniques[] = {
      {"flipTx", [](TransitionRenderer& r, float a) { return r.SetHorizontalFlipParams(0.3f, a); }},
      {"flipTx", [](TransitionRenderer& r, float a) { return r.SetVerticalFlipParams(0.7f, a); }},
      {"ripple", [](TransitionRenderer& r, float a) { return r.SetRippleDissolveParams(0.4f, a, 0, 0, 0.3f, -0.2f, 0.5f); }},
      {"waterydissolve",
       [&](TransitionRenderer& r, float a) {
         // RaiseBumpPending comes before each SetWateryDissolveParams, so every render of this
         // technique is handed the bump map's path again.
         r.RaiseBumpPending();
         return r.SetWateryDissolveParams(a, 0, 0, 1, 0.3f, 0.5f, 0.6f, bump);
       }},
      {"ripplewipe",
       [](TransitionRenderer& r, float a) { return r.SetRippleWipeParams(a, 0.35f, 0.2f, 0.1f, 1.6f, 0.5f, 0.4f, 8, 1, 4); }},
  };
  for (auto size : {std::pair{37, 29}, std::pair{64, 48}, std::pair{130, 67}}) {
    const int width = size.first, height = size.second;
    // A is the pattern picture and B a gradient of the same size.
    const Frame a = FrameOf(testing_support::PatternPicture(width, height)), b = GradientFrame(width, height);
    for (const Technique& t : techniques) {
      // Each call runs the technique's setter again and renders from a and b.
      const auto render = [&] {
        return Render(
            a, b, width, height,
            [&] { return t.setter(renderer_, static_cast<float>(width) / static_cast<float>(height)); }, t.name);
      };
      ExpectEveryFastPathGivesTheReference(render, std::string(t.name) + " at " + std::to_string(width) + "x" + std::to_string(height));
    }
  }
}

}  // namespace
