// The transition renderer: its uploads, the uniforms each setter sets, the
// fixed pipeline of the flips, the bump map, the pictures of the techniques'
// edge cases, and every call it makes failing in turn.
#include "DXTEffectFilters/TransitionRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "platform/win32/window.h"
#include "tests/support/TempDir.h"

namespace {

using namespace shadework_testing;
using platform::fault::FailNext;

// π / 180, to turn the degrees of the cases into the radians that D3DX takes.
constexpr float kDegree = 0.017453292f;
constexpr int kWidth = 33, kHeight = 25;  // odd: the middle pixel's centre is the screen centre
// 33 / 25 = 1.32; the flips scale the quad's x by this.
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;
// What the render target is cleared to, so it shows wherever no geometry covers a pixel.
constexpr std::uint32_t kClearColour = 0xFFD6D6DE;

// scaling(sx, 1, 1) · rotation (yaw, pitch in degrees) · translation (0, 0, z).
D3DXMATRIX World(float sx, float yaw, float pitch, float z) {
  D3DXMATRIX scaling, rotation, translation;
  D3DXMatrixScaling(&scaling, sx, 1, 1);
  D3DXMatrixRotationYawPitchRoll(&rotation, yaw * kDegree, pitch * kDegree, 0);
  D3DXMatrixTranslation(&translation, 0, 0, z);
  // With D3DX row vectors the scaling is applied first, then the rotation, then the move away.
  return scaling * rotation * translation;
}

// Row-major indexing that takes every frame to be kWidth pixels wide.
std::uint32_t At(const Frame& frame, int x, int y) { return frame[static_cast<std::size_t>(y) * kWidth + x]; }

class TransitionRendering : public TransitionRendererTest {
 protected:
  D3DXVECTOR4 Vector(const char* name) {
    D3DXVECTOR4 v{};
    // A failed read still returns the zero vector, and the failure names the parameter.
    EXPECT_EQ(renderer_.Effect()->GetVector(name, &v), S_OK) << name;
    return v;
  }
  // A renderer of its own again, with or without usable shaders.
  void Restart(bool shaders) {
    // TearDown and SetUp give a fresh fixture renderer. Resetting the adapter in between stops an
    // earlier shaderless setting from carrying over.
    TearDown();
    platform::d3d9::ResetAdapter();
    SetUp();
    if (shaders)
      Initialize(202);
    else
      InitializeWithoutShaders();
  }
  // A renderer whose card has no pixel shaders 2.0: the fixed pipeline.
  void InitializeWithoutShaders() {
    platform::d3d9::AdapterSettings adapter;
    // Below the pixel shader 2.0 that the effect needs, so Initialize succeeds but ShadersUsable
    // turns false.
    adapter.pixelShaderVersion = D3DPS_VERSION(1, 4);
    platform::d3d9::SetAdapter(adapter);
    ASSERT_EQ(renderer_.Initialize(202, false), S_OK);
    ASSERT_FALSE(renderer_.ShadersUsable());
  }
  Frame Flip(const Frame& a, const Frame& b, float progress, bool vertical) {
    // Uploads both frames, runs the chosen setter, renders with "flipTx" and returns the read-back
    // picture.
    return Render(a, b, kWidth, kHeight,
                  [&] {
                    return vertical ? renderer_.SetVerticalFlipParams(progress, kAspect)
                                    : renderer_.SetHorizontalFlipParams(progress, kAspect);
                  },
                  "flipTx");
  }
  std::string WriteBumpMap(const char* name, std::uint32_t seed) {
    // 16 × 16; a different seed gives a different bump content.
    const auto bytes = BumpMapDds(16, 16, seed);
    return dir_.Write(name, std::string(bytes.begin(), bytes.end())).string();
  }

  testing_support::TempDir dir_;
};

// The techniques' edge cases, pictures and parameters both.
TEST_F(TransitionRendering, EdgeCasesOfTheTechniques) {
  // The second argument picks the channel by its bit shift, as Channel reads it: 16 for red, 8 for
  // green and 0 for blue.
  const Frame redRamp = HorizontalRamp(kWidth, kHeight, 16);
  const Frame greenRamp = HorizontalRamp(kWidth, kHeight, 8);
  const Frame blueRamp = VerticalRamp(kWidth, kHeight, 0);
  const Frame green = UniformFrame(kWidth, kHeight, 0xFF00FF00);
  const Frame red = UniformFrame(kWidth, kHeight, 0xFFFF0000);
  // 16 and 12, the middle pixel of the odd-sized frame.
  const int cx = kWidth / 2, cy = kHeight / 2;
  struct Case {
    const char* what;
    bool shaders;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"horizontal flip at 0.25: yaw 45 degrees, 2.8 away, A with its centre texel at the screen centre", true,
       [&] {
         // Progress 0.25 gives a turn of 45 degrees and z = 1.8 + 4 × 0.25 = 2.8.
         const Frame out = Flip(redRamp, green, 0.25f, false);
         EXPECT_EQ(Matrix("gWorldTransform"), World(kAspect, 45, 0, 2.8f));
         EXPECT_EQ(Uniform("gProgress"), 0.25f);
         INT type = -1;
         renderer_.Effect()->GetInt("txType", &type);
         EXPECT_EQ(type, 0);
         // The red ramp is half way across at the quad's middle, so about 127.
         EXPECT_NEAR(Channel(At(out, cx, cy), 16), 127, 3) << "u = 0.5 under perspective";
         EXPECT_EQ(Channel(At(out, cx, cy), 8), 0) << "A, not B";
         // Turned 45 degrees, the quad no longer reaches column 1.
         EXPECT_EQ(At(out, 1, cy), kClearColour) << "turned: the sides show the clear colour";
       }},
      {"horizontal flip at 0.75: yaw 135 degrees, 2.8 away, B not mirrored", true,
       [&] {
         // Progress 0.75 gives a turn of 135 degrees, and the same 2.8 away as at 0.25.
         const Frame out = Flip(red, greenRamp, 0.75f, false);
         EXPECT_EQ(Matrix("gWorldTransform"), World(kAspect, 135, 0, 2.8f));
         EXPECT_NEAR(Channel(At(out, cx, cy), 8), 127, 3);
         EXPECT_EQ(Channel(At(out, cx, cy), 16), 0) << "B, not A";
         // Through the mirrored coordinates, the green ramp still rises from left to right on the
         // back.
         EXPECT_LT(Channel(At(out, cx - 3, cy), 8), Channel(At(out, cx + 3, cy), 8)) << "left stays left";
       }},
      {"vertical flip through the fixed pipeline at 0.6: coordinates 2, texture B", false,
       [&] {
         platform::d3d9::StartCallLog();
         const Frame out = Flip(red, blueRamp, 0.6f, true);
         // These are the texture coordinate index set to 2 on stage 0, lighting turned off, and
         // linear min filtering on sampler 1.
         EXPECT_THAT(platform::d3d9::TakeCallLog(),
                     ::testing::IsSupersetOf({"IDirect3DDevice9::SetTextureStageState(0, 11, 2)",
                                              "IDirect3DDevice9::SetRenderState(137, 0)",
                                              "IDirect3DDevice9::SetSamplerState(1, 6, 0x2)"}));
         CComPtr<IDirect3DBaseTexture9> bound;
         renderer_.Device()->GetTexture(0, &bound);
         EXPECT_EQ(bound.p, static_cast<IDirect3DBaseTexture9*>(renderer_.TextureB().p));
         EXPECT_NEAR(Channel(At(out, cx, cy), 0), 127, 3);
         EXPECT_EQ(Channel(At(out, cx, cy), 16), 0) << "B, not A";
         // The blue ramp runs vertically; with coordinate set 2 it still grows downwards.
         EXPECT_LT(Channel(At(out, cx, cy - 1), 0), Channel(At(out, cx, cy + 1), 0)) << "top stays top";
       }},
      {"frames of equal size: both textures reused", true,
       [&] {
         // The first flip creates both textures.
         Flip(red, green, 0.1f, false);
         IDirect3DTexture9* a = renderer_.TextureA();
         IDirect3DTexture9* b = renderer_.TextureB();
         platform::d3d9::StartCallLog();
         Flip(green, red, 0.2f, false);
         // No texture is created for the second pair of frames, since their sizes match both
         // recorded ones.
         EXPECT_THAT(platform::d3d9::TakeCallLog(), ::testing::Not(::testing::Contains(::testing::StartsWith(
                                                        "D3DXCreateTexture("))));
         EXPECT_EQ(renderer_.TextureA().p, a);
         EXPECT_EQ(renderer_.TextureB().p, b);
       }},
      {"ripple wipe centred on a grid vertex: a defined basis, no triangle dropped", true,
       [&] {
         const Frame blue = UniformFrame(kWidth, kHeight, 0xFF0000FF);
         // The centre (0, 0) falls on a vertex of the grid mesh, where the wave's basis must stay
         // defined.
         const Frame out = Render(blue, blue, kWidth, kHeight,
                                  [&] { return renderer_.SetRippleWipeParams(kAspect, 0.3f, 0, 0, 1.6f, 0.5f, 0.4f, 8, 1, 4); },
                                  "ripplewipe");
         // Over the middle half, a red channel of 0 means the blue frame covers each pixel, since
         // the clear colour has red in it.
         for (int y = kHeight / 4; y < 3 * kHeight / 4; ++y)
           for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x)
             ASSERT_EQ(Channel(At(out, x, y), 16), 0) << "the clear colour at " << x << "," << y;
       }},
      {"watery dissolve with gBumpAmount 0: the bump map has no influence", true,
       [&] {
         const Frame a = GradientFrame(kWidth, kHeight), b = FrameOf(testing_support::PatternPicture(kWidth, kHeight));
         auto watery = [&](const std::string& bump, float amount) {
           // Raising the flag before each render makes every call load the given bump file.
           renderer_.RaiseBumpPending();
           return Render(a, b, kWidth, kHeight,
                         [&] { return renderer_.SetWateryDissolveParams(kAspect, kWidth, kHeight, 1, amount, 0.5f, 0.4f, bump); },
                         "waterydissolve");
         };
         const std::string flat = WriteBumpMap("flat.dds", 0), noisy = WriteBumpMap("noisy.dds", 7);
         // With no bump amount, two different maps give the same picture.
         EXPECT_EQ(watery(flat, 0), watery(noisy, 0));
         EXPECT_NE(watery(flat, 0.8f), watery(noisy, 0.8f)) << "with an amount it has";
       }},
      {"ripple dissolve without shader support: one message box a frame, and E_FAIL", false,
       [&] {
         // Empties any boxes from earlier cases, so only this case's boxes are counted.
         platform::TakeMessageBoxes();
         // Two frames, to show that a box comes on every call and not once.
         for (int frame = 0; frame < 2; ++frame) {
           EXPECT_EQ(renderer_.SetRippleDissolveParams(0.5f, kAspect, kWidth, kHeight, 0, 0, 0.5f), E_FAIL);
           const auto boxes = platform::TakeMessageBoxes();
           ASSERT_EQ(boxes.size(), 1u);
           EXPECT_EQ(boxes[0].owner, nullptr);
           EXPECT_EQ(boxes[0].text, "No Shader Support found, quitting application!");
           EXPECT_EQ(boxes[0].caption, "Transition Error Message");
           EXPECT_EQ(boxes[0].type, MB_OK);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new renderer with the shader support it asks for.
    Restart(c.shaders);
    c.check();
    // Ends any call log a case started, so it does not leak into the next case.
    platform::d3d9::StopCallLog();
  }
}

TEST_F(TransitionRendering, UploadsRecordEachInputsSizeAndRemakeATextureForAnotherSize) {
  Initialize(202);
  const Frame a = GradientFrame(8, 6);
  // std::addressof is needed because CComPtr overloads the unary &, which would not give the
  // CComPtr's own address.
  ASSERT_EQ(renderer_.UploadFrames(a.data(), 8, 6, std::addressof(renderer_.TextureA()), "videoTextureA"), S_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(renderer_.TextureA()->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), S_OK);
  // The texture's Pitch may exceed the 8 × 4 = 32 bytes of a row, so rows are compared one by one.
  for (int y = 0; y < 6; ++y)
    EXPECT_EQ(std::memcmp(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &a[y * 8], 32), 0) << y;
  renderer_.TextureA()->UnlockRect(0);
  CComPtr<IDirect3DBaseTexture9> bound;
  // The upload also binds the texture to the effect parameter it is named for.
  renderer_.Effect()->GetTexture("videoTextureA", &bound);
  EXPECT_EQ(bound.p, static_cast<IDirect3DBaseTexture9*>(renderer_.TextureA().p));
  EXPECT_NE(renderer_.RenderTarget(), nullptr) << "the render target prepared";

  // B of the same size; then A of another size is made anew, and so is B.
  ASSERT_EQ(renderer_.UploadFrames(a.data(), 8, 6, std::addressof(renderer_.TextureB()), "videoTextureB"), S_OK);
  IDirect3DTexture9* firstB = renderer_.TextureB();
  const Frame larger = GradientFrame(10, 6);
  // A's new width of 10 differs from what is recorded, so A is made anew.
  ASSERT_EQ(renderer_.UploadFrames(larger.data(), 10, 6, std::addressof(renderer_.TextureA()), "videoTextureA"), S_OK);
  D3DSURFACE_DESC desc{};
  renderer_.TextureA()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 10u);
  // B's recorded width is still 8, so B is made anew too, even though A already has width 10.
  ASSERT_EQ(renderer_.UploadFrames(larger.data(), 10, 6, std::addressof(renderer_.TextureB()), "videoTextureB"), S_OK);
  EXPECT_NE(renderer_.TextureB().p, firstB);
  renderer_.TextureB()->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 10u);
}

TEST_F(TransitionRendering, EachSetterSetsItsUniformsAndChoosesItsGeometry) {
  Initialize(202);
  ASSERT_EQ(renderer_.SetVerticalFlipParams(0.5f, kAspect), S_OK);
  EXPECT_FALSE(renderer_.UsesGridMesh()) << "the flips draw the quad";
  // At 0.5: pitch 90 and z = 1.8 + 4 × 0.5 = 3.8.
  EXPECT_EQ(Matrix("gWorldTransform"), World(kAspect, 0, 90, 3.8f)) << "furthest at half way";
  INT type = -1;
  renderer_.Effect()->GetInt("txType", &type);
  EXPECT_EQ(type, 1);

  ASSERT_EQ(renderer_.SetRippleDissolveParams(0.3f, kAspect, kWidth, kHeight, 0.7f, -0.2f, 0.4f), S_OK);
  EXPECT_TRUE(renderer_.UsesGridMesh());
  // Scale 1, not the aspect, and 3.5 away.
  EXPECT_EQ(Matrix("gWorldTransform"), World(1, 0, 0, 3.5f));
  EXPECT_EQ(Uniform("gRippleParam"), 0.4f);
  EXPECT_EQ(Uniform("gProgress"), 0.3f);
  EXPECT_EQ(Uniform("gCentrePointX"), 0.7f) << "as given: the dispatch scaled it";
  EXPECT_EQ(Uniform("gCentrePointY"), -0.2f);
  EXPECT_EQ(Uniform("gFAR"), kAspect);
  const D3DXVECTOR4 light = Vector("gLightVector");
  EXPECT_EQ((std::array{light.x, light.y, light.z, light.w}), (std::array{5.0f, -5.0f, 10.0f, 0.0f}));

  // An empty name with the flag down, so no bump map is loaded.
  ASSERT_EQ(renderer_.SetWateryDissolveParams(kAspect, kWidth, kHeight, 1.5f, 0.3f, 0.6f, 0.8f, ""), S_OK);
  EXPECT_EQ(Matrix("gWorldTransform"), World(kAspect, 0, 0, 0));
  D3DXMATRIX view, worldView, worldToView;
  const D3DXVECTOR3 eye(0, 0, -0.992f), at(0, 0, 0), up(0, -1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  // The same view the setter builds, rebuilt here to check gWorldToView in its transposed form.
  worldView = World(kAspect, 0, 0, 0) * view;
  D3DXMatrixTranspose(&worldToView, &worldView);
  EXPECT_EQ(Matrix("gWorldToView"), worldToView);
  EXPECT_EQ(Uniform("gDepth"), 1.5f);
  EXPECT_EQ(Uniform("gBumpAmount"), 0.3f);
  EXPECT_EQ(Uniform("gRippleParam"), 0.6f);
  EXPECT_EQ(Uniform("gProgress"), 0.8f);
  // The effect's own default stays in place, because no setter writes this parameter.
  EXPECT_EQ(Uniform("gRefractiveIndex"), 0.5f) << "never set: the default";
  EXPECT_EQ(Vector("gEyePosition").z, 5.0f);

  // The first ripple wipe fixes the semi-diagonal for the renderer's life.
  ASSERT_EQ(renderer_.SetRippleWipeParams(kAspect, 0.25f, 1, -1, 1.6f, 1, 1, 1, 2, 4), S_OK);
  const float semiDiagonal = renderer_.SemiDiagonal(kAspect, 1, -1);
  EXPECT_EQ(renderer_.StoredSemiDiagonal(), semiDiagonal);
  // With a wave length of 2, the uniform is 1 over 2 × the stored semi-diagonal.
  EXPECT_FLOAT_EQ(Uniform("gWaveLengthInv"), 1 / (2 * semiDiagonal));
  EXPECT_FLOAT_EQ(Uniform("gSourceDecay"), 0.693147f);
  EXPECT_FLOAT_EQ(Uniform("gSourceDecayLimit"), 0.5f);
  // The wave time follows the progress.
  EXPECT_EQ(Uniform("gTime"), 0.25f);
  EXPECT_EQ(Uniform("gAmplitudeFactor"), 1.6f);
  // A different aspect and centre, which would give a different semi-diagonal if it were
  // recomputed.
  ASSERT_EQ(renderer_.SetRippleWipeParams(1.0f, 0.5f, 0, 0, 1.6f, 1, 1, 1, 2, 4), S_OK);
  EXPECT_EQ(renderer_.StoredSemiDiagonal(), semiDiagonal) << "not recomputed";
}

TEST_F(TransitionRendering, WithoutShadersOnlyTheFlipsRender) {
  InitializeWithoutShaders();
  const Frame a = UniformFrame(kWidth, kHeight, 0xFF204060);
  platform::TakeMessageBoxes();
  // Both fail at the shader check, without a message box.
  EXPECT_EQ(renderer_.SetWateryDissolveParams(kAspect, kWidth, kHeight, 1, 0.3f, 0.5f, 0.5f, ""), E_FAIL);
  EXPECT_EQ(renderer_.SetRippleWipeParams(kAspect, 0.5f, 0, 0, 1.6f, 0.5f, 0.4f, 8, 1, 4), E_FAIL);
  EXPECT_THAT(platform::TakeMessageBoxes(), ::testing::IsEmpty()) << "only the ripple dissolve shows a box";
  // At progress 0 there is no turn and z is 1.8, so the quad fills the view with A.
  const Frame out = Flip(a, a, 0.0f, false);
  EXPECT_LE(InteriorDifference(out, a, kWidth, kHeight), 1) << "at the start the quad shows A whole";
}

TEST_F(TransitionRendering, ABumpMapIsLoadedOnlyWhenPendingAndANameThatCannotBeReadLeavesNone) {
  Initialize(202);
  const std::string good = WriteBumpMap("bump.dds", 3);
  auto bytes = BumpMapDds(16, 16, 3);
  auto truncated = bytes;
  truncated.resize(truncated.size() / 2);
  auto compressed = bytes;
  const std::uint32_t fourCC = 0x4, dxt1 = 0x31545844;  // DDPF_FOURCC, "DXT1"
  // Puts the values of the existing comment into the pixel-format flags and FourCC, while the
  // pixel bytes stay as written.
  std::memcpy(&compressed[80], &fourCC, 4);
  std::memcpy(&compressed[84], &dxt1, 4);
  // A missing file, a cut-off file, a file that is not a picture at all, and a header that does
  // not fit its data.
  const std::string unreadable[] = {
      (dir_.path() / "missing.dds").string(),
      dir_.Write("truncated.dds", std::string(truncated.begin(), truncated.end())).string(),
      dir_.Write("text.dds", "not a picture at all").string(),
      dir_.Write("compressed.dds", std::string(compressed.begin(), compressed.end())).string(),
  };
  const Frame a = GradientFrame(kWidth, kHeight);
  auto watery = [&](const std::string& file) {
    return Render(a, a, kWidth, kHeight,
                  [&] { return renderer_.SetWateryDissolveParams(kAspect, kWidth, kHeight, 1, 0.5f, 0.5f, 0.5f, file); },
                  "waterydissolve");
  };
  for (const std::string& file : unreadable) {
    renderer_.RaiseBumpPending();
    // Loading a good map first shows that the bad load that follows removes the map, not merely
    // fails to add one.
    watery(good);
    ASSERT_NE(renderer_.BumpTexture(), nullptr);
    renderer_.RaiseBumpPending();
    watery(file);
    EXPECT_EQ(renderer_.BumpTexture(), nullptr) << file;
    // The flag is lowered even when the load fails, so the bad file is not tried again on every
    // frame.
    EXPECT_FALSE(renderer_.BumpPending()) << file;
    CComPtr<IDirect3DBaseTexture9> bound;
    renderer_.Effect()->GetTexture("bumpTexture", &bound);
    // The effect is left bound to no texture, not to the released one.
    EXPECT_EQ(bound.p, nullptr) << "bound to no texture";
  }
  renderer_.RaiseBumpPending();
  watery(good);
  IDirect3DTexture9* loaded = renderer_.BumpTexture();
  // The flag is down, so the empty name is never loaded and the earlier map stays.
  watery("");
  EXPECT_EQ(renderer_.BumpTexture(), loaded) << "kept while nothing is pending";
  renderer_.ReleaseResources();
  EXPECT_EQ(renderer_.BumpTexture(), nullptr);
  // The release drops the map but leaves the flag down, so nothing reloads it by itself.
  EXPECT_FALSE(renderer_.BumpPending()) << "a release raises nothing";
}

// Every call of the uploads, setters, bump load, render and read-back can
// fail; the operation answers that call's result.
TEST_F(TransitionRendering, EveryFailingCallEndsItsOperationWithItsResult) {
  const std::string bump = WriteBumpMap("bump.dds", 1);
  const Frame a = GradientFrame(kWidth, kHeight);
  auto upload = [&] { return renderer_.UploadFrames(a.data(), kWidth, kHeight, std::addressof(renderer_.TextureA()), "videoTextureA"); };
  auto uploadB = [&] { return renderer_.UploadFrames(a.data(), kWidth, kHeight, std::addressof(renderer_.TextureB()), "videoTextureB"); };
  // With nothing made yet: the texture and the render target are made too.
  auto freshUpload = [&] {
    // After the release no texture or render target is left, so the upload's creation calls run.
    renderer_.ReleaseResources();
    return upload();
  };
  auto flip = [&] { return renderer_.SetHorizontalFlipParams(0.3f, kAspect); };
  auto ripple = [&] { return renderer_.SetRippleDissolveParams(0.3f, kAspect, kWidth, kHeight, 0, 0, 0.5f); };
  auto watery = [&] { return renderer_.SetWateryDissolveParams(kAspect, kWidth, kHeight, 1, 0.3f, 0.5f, 0.5f, bump); };
  auto wipe = [&] { return renderer_.SetRippleWipeParams(kAspect, 0.3f, 0, 0, 1.6f, 0.5f, 0.4f, 8, 1, 4); };
  auto bumpLoad = [&] { return renderer_.LoadBumpTexture(bump); };
  auto render = [&] { return renderer_.RenderSinglePass("ripplewipe", 214, 214, 222); };
  Frame out(a.size());
  auto readBack = [&] { return renderer_.ReadBackFrame(out.data(), kWidth, kHeight); };
  struct Case {
    const char* call;
    const char* subject;
    std::function<HRESULT()> operation;
    bool shaders = true;
  };
  // Each case names the call to fail and, where one is needed, the effect parameter or technique
  // it must be made for.
  const Case cases[] = {
      {"D3DXCreateTexture", "", freshUpload},
      {"IDirect3DTexture9::LockRect", "", uploadB},
      {"ID3DXEffect::SetTexture", "videoTextureA", upload},
      {"IDirect3DDevice9::CreateRenderTarget", "", freshUpload},
      {"ID3DXEffect::SetMatrix", "gWorldViewProj", flip},
      {"ID3DXEffect::SetInt", "txType", flip},
      {"IDirect3DDevice9::SetSamplerState", "", flip, false},
      {"IDirect3DDevice9::SetRenderState", "", flip, false},
      {"IDirect3DDevice9::SetTextureStageState", "", flip, false},
      {"IDirect3DDevice9::SetTexture", "", flip, false},
      {"ID3DXEffect::SetVector", "gLightVector", ripple},
      {"ID3DXEffect::SetFloat", "gFAR", ripple},
      {"ID3DXEffect::SetMatrix", "gWorldViewInverse", watery},
      {"ID3DXEffect::SetTexture", "bumpTexture", watery},
      {"ID3DXEffect::SetVector", "gEyePosition", watery},
      {"ID3DXEffect::SetFloat", "gEnergyLoss", wipe},
      {"D3DXCreateTextureFromFileA", "", bumpLoad},
      {"IDirect3DDevice9::BeginScene", "", render},
      {"ID3DXEffect::SetTechnique", "ripplewipe", render},
      {"IDirect3DDevice9::Present", "", render},
      {"IDirect3DDevice9::GetRenderTargetData", "", readBack},
      {"IDirect3DSurface9::LockRect", "", readBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + c.subject);
    // Shaderless cases cover the fixed-pipeline calls of the flip.
    Restart(c.shaders);
    // Everything is first set up with real calls, so the only failure is the injected one; without
    // shaders the wipe would fail with E_FAIL and is skipped.
    ASSERT_EQ(upload(), S_OK);
    ASSERT_EQ(uploadB(), S_OK);
    if (c.shaders) {
      ASSERT_EQ(wipe(), S_OK);
    }
    // Only the next matching call fails, with the out-of-video-memory result that the operation is
    // expected to return.
    FailNext(c.call, D3DERR_OUTOFVIDEOMEMORY, c.subject);
    EXPECT_EQ(c.operation(), D3DERR_OUTOFVIDEOMEMORY);
    // Clears the injection, so it cannot hit the next case's setup.
    platform::fault::Reset();
  }
}

// NaN or infinite values from the timeline: nothing crashes and nothing is
// undefined (the sanitizers watch).
TEST_F(TransitionRendering, ValuesThatAreNoNumbersRenderWithoutHarm) {
  Initialize(202);
  const Frame a = GradientFrame(kWidth, kHeight);
  // Every setter receives the bad value in every float argument it uses, except the aspect.
  for (float bad : {NAN, INFINITY, -INFINITY}) {
    const std::function<HRESULT()> setters[] = {
        [&] { return renderer_.SetHorizontalFlipParams(bad, kAspect); },
        [&] { return renderer_.SetVerticalFlipParams(bad, kAspect); },
        [&] { return renderer_.SetRippleDissolveParams(bad, kAspect, kWidth, kHeight, bad, bad, bad); },
        [&] { return renderer_.SetWateryDissolveParams(kAspect, kWidth, kHeight, bad, bad, bad, bad, ""); },
        [&] { return renderer_.SetRippleWipeParams(kAspect, bad, bad, bad, bad, bad, bad, bad, bad, bad); },
    };
    const char* techniques[] = {"flipTx", "flipTx", "ripple", "waterydissolve", "ripplewipe"};
    // Results are not checked: the test passes as long as rendering does not crash and nothing
    // undefined happens.
    for (std::size_t i = 0; i < std::size(setters); ++i) Render(a, a, kWidth, kHeight, setters[i], techniques[i]);
  }
}

}  // namespace
