// The effect transform driven as the editing services drive it: properties
// put by name, frames executed, failures shown over the input and recovered
// from, and the module-wide state its frames share.
#include "DXTEffectFilters/GPUDrivenEffects.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "DXTEffectFilters/ShadeworkModule.h"
#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "platform/crt/crt.h"
#include "platform/dxtrans/TransformDriver.h"
#include "tests/support/TempDir.h"

namespace {

using namespace shadework_testing;
using platform::dxtrans::Picture;
using platform::dxtrans::RowPitch;
using platform::dxtrans::TransformDriver;
using platform::fault::FailNext;



// Each test starts from fresh module state through ModuleStateTest, with one instance in
// transform_.
class EffectTransformTest : public ModuleStateTest {
 protected:
  void SetUp() override {
    ModuleStateTest::SetUp();
    transform_ = Create();
  }
  void TearDown() override {
    // The drivers, each made over a transform, are destroyed before transform_ is released.
    drivers_.clear();
    transform_.Release();
    ModuleStateTest::TearDown();
  }

  // A failed CreateInstance is reported through EXPECT and returns a null pointer.
  static CComPtr<IGPUDrivenEffects> Create() {
    CComPtr<IGPUDrivenEffects> transform;
    EXPECT_EQ(GPUDrivenEffects::CreateInstance(&transform), S_OK);
    return transform;
  }
  // The static_cast from the interface to the object lets tests read Properties() directly. It
  // relies on GPUDrivenEffects deriving from IGPUDrivenEffects.
  static GPUDrivenEffects& Object(IGPUDrivenEffects* transform) { return *static_cast<GPUDrivenEffects*>(transform); }
  GPUDrivenEffects& Object() { return Object(transform_); }

  TransformDriver& Driver(IGPUDrivenEffects* transform) {
    // Each call makes a new driver. The unique_ptr keeps it at the same address as drivers_ grows,
    // so the returned reference stays valid until TearDown.
    drivers_.emplace_back(std::make_unique<TransformDriver>(transform));
    return *drivers_.back();
  }
  // One frame of `transform` (the test's own by default) on `input`.
  Picture Frame(const Picture& input, float progress, IGPUDrivenEffects* transform = nullptr,
                DXSAMPLEFORMATENUM format = DXPF_ARGB32, RowPitch pitch = RowPitch::Padded) {
    // A fresh driver is set up for each frame, with the one input.
    TransformDriver& driver = Driver(transform ? transform : transform_.p);
    EXPECT_EQ(driver.Setup(std::span(&input, 1), format, pitch), S_OK);
    Picture output;
    EXPECT_EQ(driver.RenderFrame(progress, &output), S_OK);
    return output;
  }
  HRESULT Put(const char16_t* name, const CComVariant& value, IGPUDrivenEffects* transform = nullptr) {
    return Driver(transform ? transform : transform_.p).PutProperty(name, value);
  }
  // Reads a float from the shared renderer's effect, which holds what the last rendered frame set,
  // whichever instance rendered it.
  float Uniform(const char* name) { return FloatOf(TheEffectRenderer.Effect(), name); }
  // The height-map displacement of the grid's middle vertex.
  float MiddleDisplacement() {
    ID3DXMesh* grid = TheEffectRenderer.GridMesh();
    void* data = nullptr;
    EXPECT_EQ(grid->LockVertexBuffer(0, &data), S_OK);
    // The middle vertex is index GetNumVertices()/2. The tests expect −MaxZHeight after an
    // all-white map and 0 after a black one.
    const float u1 = static_cast<const GridVertex*>(data)[grid->GetNumVertices() / 2].u1;
    grid->UnlockVertexBuffer();
    return u1;
  }
  // `input` with the failure text drawn over it, as a failed frame shows it.
  static Picture WithText(const shadework_testing::Frame& input, int width, int height, const char16_t* text) {
    // The work is done on a copy, so `input` is not changed.
    shadework_testing::Frame pixels = input;
    {
      // Scoped so the bitmap is disposed before the pixels are wrapped into the returned Picture.
      FrameImage image(pixels.data(), width, height, width);
      image.AttachGdiplus();
      GPUDrivenEffects::DrawErrorText(image, text, width, height);
    }
    return DxPicture(pixels, width, height);
  }

  CComPtr<IGPUDrivenEffects> transform_;
  std::vector<std::unique_ptr<TransformDriver>> drivers_;
  testing_support::TempDir dir_;
};

TEST_F(EffectTransformTest, AnswersItsInterfacesAndTheFreeThreadedMarshaler) {
  // The list includes interfaces reached through the base chain, plus IMarshal from the aggregated
  // marshaler.
  for (REFIID iid : {IID_IUnknown, IID_IDXEffect, IID_IGPUDrivenEffects, IID_IDispatch, IID_IMarshal, IID_IDXTransform,
                     IID_IDXBaseObject, IID_IObjectWithSite, IID_IObjectSafety, IID_IDXSurfacePick}) {
    CComPtr<IUnknown> answered;
    EXPECT_EQ(transform_->QueryInterface(iid, reinterpret_cast<void**>(&answered)), S_OK);
  }
  LONG capabilities = -1;
  EXPECT_EQ(transform_->get_Capabilities(&capabilities), S_OK);
  // DECLARE_IDXEFFECT_METHODS(0) makes the capabilities 0.
  EXPECT_EQ(capabilities, 0);
}

TEST_F(EffectTransformTest, WithoutTheFreeThreadedMarshalerThereIsNoInstance) {
  // The next CoCreateFreeThreadedMarshaler fails. The failure comes back from CreateInstance, and
  // no instance is handed out.
  FailNext("CoCreateFreeThreadedMarshaler", E_OUTOFMEMORY);
  CComPtr<IGPUDrivenEffects> none;
  EXPECT_EQ(GPUDrivenEffects::CreateInstance(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(EffectTransformTest, TheEffectFollowsFxTypeWrittenInAnyCase) {
  EXPECT_EQ(Object().Properties().effectType, 1) << "a new instance renders shape_warp";
  struct Case {
    const char16_t* name;
    std::int32_t type;
  };
  // Traced through the cases: "RIPPLE_WAVE" gives 0 and "Many_Ripple_Waves" gives 2. The next
  // three names are unknown, so they keep 2; the remaining names then set their own indices.
  for (const Case& c : {Case{u"RIPPLE_WAVE", 0}, Case{u"Many_Ripple_Waves", 2}, Case{u" ripple_wave", 2},
                        Case{u"ripple-wave", 2}, Case{u"", 2}, Case{u"median_filter", 6}, Case{u"sepia_tone", 5},
                        Case{u"Edge_Detect", 4}, Case{u"flag_flutter", 3}, Case{u"shape_warp", 1}}) {
    EXPECT_EQ(Put(u"FxType", CComVariant(c.name)), S_OK) << std::string(c.name, c.name + 3);
    EXPECT_EQ(Object().Properties().effectType, c.type);
  }
  // A null BSTR counts as unknown, so the 1 from the last case stays.
  CComVariant missing;
  missing.vt = VT_BSTR;
  missing.bstrVal = nullptr;
  EXPECT_EQ(Put(u"FxType", missing), S_OK);
  EXPECT_EQ(Object().Properties().effectType, 1);
}

TEST_F(EffectTransformTest, PropertiesAreStoredAsTheirSettersSay) {
  EXPECT_EQ(Put(u"CenterX", CComVariant(0.25f)), S_OK);
  // The double is converted by the dispatch put, then scaled and flipped to −1.0.
  EXPECT_EQ(Put(u"CenterY", CComVariant(0.25)), S_OK);
  EXPECT_EQ(Object().Properties().centreX, 1.0f);
  EXPECT_EQ(Object().Properties().centreY, -1.0f);
  // Traced: 1 stores true, while 2 and −1 store false.
  for (auto [value, on] : {std::pair{1, true}, std::pair{2, false}, std::pair{-1, false}}) {
    EXPECT_EQ(Put(u"Randomize", CComVariant(LONG{value})), S_OK);
    EXPECT_EQ(Object().Properties().randomize, on) << value;
  }
  EXPECT_EQ(Put(u"WavesAmplitude", CComVariant(2.0)), S_OK);
  // The long 100 is converted and stored as the float 100.0.
  EXPECT_EQ(Put(u"HeightMapMaxPoint", CComVariant(LONG{100})), S_OK);
  EXPECT_EQ(Put(u"BumpFileName", CComVariant(u"bump.dds")), S_OK);
  const EffectProperties p = Object().Properties();
  EXPECT_EQ(p.wavesAmplitude, 2.0f);
  EXPECT_EQ(p.heightMapMaxPoint, 100.0f);
  EXPECT_EQ(p.bumpFileName, u"bump.dds");
  EXPECT_EQ(p.wavesTimeLimit, 0.5f) << "defaults";
  EXPECT_EQ(p.fadeParameter, 1.0f);
}

TEST_F(EffectTransformTest, FxProgressHasNoRangeCheckButProgressHas) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"flag_flutter")), S_OK);
  EXPECT_EQ(Put(u"Progress", CComVariant(0.25f)), S_OK);
  // 1.5 is rejected with E_INVALIDARG, so the progress stays 0.25, as read just below.
  EXPECT_EQ(Put(u"Progress", CComVariant(1.5f)), E_INVALIDARG);
  float progress = 0;
  transform_->get_Progress(&progress);
  EXPECT_EQ(progress, 0.25f);
  EXPECT_EQ(Put(u"FxProgress", CComVariant(1.5f)), S_OK);
  transform_->get_Progress(&progress);
  EXPECT_EQ(progress, 1.5f);
  const Picture input = DxPicture(GradientFrame(32, 24), 32, 24);
  TransformDriver& driver = Driver(transform_);
  ASSERT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);
  // The frame runs with the base's progress of 1.5, which reaches the shader's gProgress
  // unchanged.
  ASSERT_EQ(driver.Execute(), S_OK);
  EXPECT_EQ(Uniform("gProgress"), 1.5f);
}

TEST_F(EffectTransformTest, InterlacedSizesRenderTwoFieldsOddFirst) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"many_ripple_waves")), S_OK);
  struct Case {
    LONG width, height;
    bool fields;
  };
  for (const Case& c : {Case{720, 480, true}, Case{720, 576, true}, Case{640, 480, false}, Case{1280, 720, false}}) {
    const Picture input = DxPicture(UniformFrame(c.width, c.height, 0xFF406080), c.width, c.height);
    // The log holds only the D3D9 calls made by this one frame.
    platform::d3d9::StartCallLog();
    Frame(input, 0.3f);
    const auto log = platform::d3d9::TakeCallLog();
    platform::d3d9::StopCallLog();
    const auto count = [&](std::string_view call) {
      return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(call, 0) == 0; });
    };
    // Present is called once per rendered pass: twice for the two fields, once for a whole frame.
    EXPECT_EQ(count("IDirect3DDevice9::Present"), c.fields ? 2 : 1) << c.width << "x" << c.height;
    // Only the first field sets the camera: the odd field comes first.
    EXPECT_EQ(count("ID3DXEffect::SetMatrix(\"gWorldViewProj\""), 1) << c.width << "x" << c.height;
  }
  // The non-interlaced sizes that follow change neither value. 0.3 is the progress of the last
  // field frame (720 × 576).
  EXPECT_EQ(InterlacedSeen, 1);
  EXPECT_EQ(LastFieldProgress, 0.3f);
}

TEST_F(EffectTransformTest, TheFieldProgressStepIsProcessWide) {
  const Picture input = DxPicture(UniformFrame(16, 480, 0xFF406080), 16, 480);
  ASSERT_EQ(Put(u"FxType", CComVariant(u"many_ripple_waves")), S_OK);
  // 16 × 480 renders as fields, so LastFieldProgress records 0.4.
  Frame(input, 0.4f);
  EXPECT_EQ(LastFieldProgress, 0.4f);
  CComPtr<IGPUDrivenEffects> other = Create();
  ASSERT_EQ(Put(u"FxType", CComVariant(u"many_ripple_waves"), other), S_OK);
  Frame(input, 0.5f, other);
  // A new instance at 0.5 still sees the first instance's LastFieldProgress. With a step of 0.5 −
  // 0.4 = 0.1, half of it added to 0.5 gives 0.55.
  EXPECT_FLOAT_EQ(Uniform("gTime"), 0.55f) << "half of the other instance's step later";
}

TEST_F(EffectTransformTest, ARandomCentreIsDrawnOnceAtTheFirstRippleFrame) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"ripple_wave")), S_OK);
  ASSERT_EQ(Put(u"Randomize", CComVariant(LONG{1})), S_OK);
  const Picture input = DxPicture(UniformFrame(32, 24, 0xFF406080), 32, 24);
  // The generator is seeded with 7 twice, so the two values computed here are the two the frame
  // draws.
  platform::crt::SeedRand(7);
  const float r1 = static_cast<float>(platform::crt::Rand()) / 32767.0f;
  const float r2 = static_cast<float>(platform::crt::Rand()) / 32767.0f;
  platform::crt::SeedRand(7);
  Frame(input, 0.2f);
  const EffectProperties drawn = Object().Properties();
  EXPECT_TRUE(drawn.centrePicked);
  // The draw r maps to r × 8/3 − 4/3, so r = 0 gives −4/3, 0.5 gives 0, and 1 gives 4/3.
  EXPECT_FLOAT_EQ(drawn.centreX, r1 * (2.0f / 3.0f) * 4 - 4.0f / 3);
  EXPECT_FLOAT_EQ(drawn.centreY, r2 * (2.0f / 3.0f) * 4 - 4.0f / 3);
  EXPECT_FLOAT_EQ(Uniform("gCentrePointX"), drawn.centreX * (32.0f / 24));
  Frame(input, 0.3f);
  EXPECT_EQ(Object().Properties().centreX, drawn.centreX) << "drawn once";
  ASSERT_EQ(Put(u"CenterX", CComVariant(0.1f)), S_OK);
  Frame(input, 0.4f);
  // CenterX 0.1 is stored ×4 as 0.4, and the next frame keeps it instead of drawing again.
  EXPECT_FLOAT_EQ(Object().Properties().centreX, 0.4f) << "a put replaces it";
}

// Both instances put the same file, but with different MaxZHeight values.
TEST_F(EffectTransformTest, OnlyTheFirstOfTwoNewHeightMapsIsLoaded) {
  testing_support::WritePng(dir_.path() / "map.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  const CComVariant file((dir_.path() / "map.png").string().c_str());
  CComPtr<IGPUDrivenEffects> other = Create();
  ASSERT_EQ(Put(u"MaxZHeight", CComVariant(0.3f)), S_OK);
  ASSERT_EQ(Put(u"MaxZHeight", CComVariant(0.7f), other), S_OK);
  ASSERT_EQ(Put(u"HeightMapFile", file), S_OK);
  ASSERT_EQ(Put(u"HeightMapFile", file, other), S_OK);
  const Picture input = DxPicture(UniformFrame(32, 24, 0xFF406080), 32, 24);
  Frame(input, 0.5f);
  // The first instance's frame loads the map with its own height of 0.3.
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.3f);
  Frame(input, 0.5f, other);
  // The other instance's frame clears its own changed flag without loading the map again.
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.3f) << "the second map is not loaded";
  EXPECT_FALSE(Object(other).Properties().heightMapChanged);
}

TEST_F(EffectTransformTest, AFailedFrameShowsTheInputWithTheTextAndTheNextRecovers) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"sepia_tone")), S_OK);
  const Picture input = DxPicture(UniformFrame(320, 240, 0xFF404040), 320, 240);
  const Picture rendered = Frame(input, 0.5f);
  // The next Present fails with device lost, so this frame fails.
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  const Picture failed = Frame(input, 0.5f);
  EXPECT_TRUE(EffectRendererFailed);
  EXPECT_GT(GreenPixels(failed), 100) << "\"Device Lost! Attempting to recover...\"";
  // The corner pixel lies outside the text, so it is the input's own pixel.
  EXPECT_EQ(failed.at(5, 5), input.at(5, 5)) << "the input outside the text";
  // This frame re-creates the renderer and renders exactly as the first frame did.
  EXPECT_EQ(Frame(input, 0.5f), rendered) << "re-created, rendering again";
  EXPECT_FALSE(EffectRendererFailed);

  // Without the font the frame still shows the copied input.
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  // The font lookup fails, so no text is drawn and the output equals the copied input exactly.
  FailNext("GdipCreateFontFamilyFromName", 14);  // FontFamilyNotFound
  EXPECT_EQ(Frame(input, 0.5f), input);
  EXPECT_EQ(Frame(input, 0.5f), rendered);

  // Below 320 × 240 in area the text has no size: the copied input alone.
  const Picture small = DxPicture(GradientFrame(64, 48), 64, 48);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  // 64 × 48 is below 320 × 240 in area, so only the copy is shown.
  EXPECT_EQ(Frame(small, 0.5f), small);
}

TEST_F(EffectTransformTest, WhileTheRendererCannotBeRecreatedEveryFrameSaysSo) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"edge_detect")), S_OK);
  const Picture input = DxPicture(UniformFrame(320, 240, 0xFF404040), 320, 240);
  const Picture rendered = Frame(input, 0.5f);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  Frame(input, 0.5f);
  // Re-creation fails for the two frames in the loop below, and each of them shows the
  // unrecoverable text.
  platform::fault::Inject({"IDirect3D9::CreateDevice", D3DERR_NOTAVAILABLE, 0, 2, ""});
  for (int frame = 0; frame < 2; ++frame) {
    const Picture out = Frame(input, 0.5f);
    EXPECT_GT(GreenPixels(out), 100) << "\"Device lost and attempt to recover failed, ...\"";
    EXPECT_TRUE(EffectRendererFailed);
  }
  // Once re-creation succeeds, rendering resumes without any put.
  EXPECT_EQ(Frame(input, 0.5f), rendered) << "rendering starts by itself";
}

TEST_F(EffectTransformTest, ACardWithoutPixelShadersTwoShowsTheDeviceLostOnEveryFrame) {
  // The module state is rebuilt after the adapter reports pixel shaders 1.4.
  ModuleStateTest::TearDown();
  platform::d3d9::AdapterSettings adapter;
  adapter.pixelShaderVersion = D3DPS_VERSION(1, 4);
  platform::d3d9::SetAdapter(adapter);
  ModuleStateTest::SetUp();
  EXPECT_FALSE(TheEffectRenderer.ShadersUsable());
  const Picture input = DxPicture(UniformFrame(320, 240, 0xFF404040), 320, 240);
  for (int frame = 0; frame < 2; ++frame) {
    platform::d3d9::StartCallLog();
    const Picture out = Frame(input, 0.5f);
    const auto log = platform::d3d9::TakeCallLog();
    EXPECT_GT(GreenPixels(out), 100);
    // The first frame does not start with Direct3DCreate9, because SetUp made the renderer. From
    // the second frame on, each frame begins by re-creating it.
    EXPECT_EQ(log.front().rfind("Direct3DCreate9", 0), frame == 0 ? std::string::npos : 0u)
        << "re-created from the second frame on";
  }
}

TEST_F(EffectTransformTest, WithoutAUsableCardEveryFrameShowsTheUnrecoverableText) {
  ModuleStateTest::TearDown();
  platform::d3d9::AdapterSettings adapter;
  // Renderer creation in SetUp fails, so the failure flag is set before any frame.
  adapter.devCaps = 0;  // no transform and lighting, not one of the listed parts
  platform::d3d9::SetAdapter(adapter);
  ModuleStateTest::SetUp();
  EXPECT_TRUE(EffectRendererFailed);
  const Picture input = DxPicture(UniformFrame(320, 240, 0xFF404040), 320, 240);
  EXPECT_GT(GreenPixels(Frame(input, 0.5f)), 100);
  EXPECT_TRUE(EffectRendererFailed);
}

TEST_F(EffectTransformTest, AFailedHeightMapEndsTheFrameAndAnotherThreadsFrameCompletes) {
  testing_support::WritePng(dir_.path() / "map.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  ASSERT_EQ(Put(u"HeightMapFile", CComVariant((dir_.path() / "map.png").string().c_str())), S_OK);
  ASSERT_EQ(Put(u"MaxZHeight", CComVariant(0.4f)), S_OK);
  const Picture input = DxPicture(UniformFrame(320, 240, 0xFF404040), 320, 240);
  // The grid's vertex buffer cannot be locked, so applying the map fails and LoadHeightMap answers
  // false.
  FailNext("ID3DXMesh::LockVertexBuffer", D3DERR_INVALIDCALL);
  const Picture failed = Frame(input, 0.5f);
  EXPECT_GT(GreenPixels(failed), 100) << "ended as a failed render ends";
  EXPECT_TRUE(EffectRendererFailed);
  EXPECT_TRUE(Object().Properties().heightMapChanged) << "tried again by the next frame";

  Picture second;
  // If the first frame had kept the render lock, this frame on another thread would block.
  std::thread other([&] { second = Frame(input, 0.5f); });
  other.join();
  EXPECT_EQ(GreenPixels(second), 0) << "the lock was released and the frame rendered";
  EXPECT_FALSE(EffectRendererFailed);
  // The re-created grid is flat until HeightMapFile is put again.
  EXPECT_FALSE(Object().Properties().heightMapChanged);
}

TEST_F(EffectTransformTest, AHeightMapPutWhileTheDeviceCannotBeRecreatedWaitsForTheDevice) {
  testing_support::WritePng(dir_.path() / "map.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  const shadework_testing::Frame pixels = UniformFrame(320, 240, 0xFF404040);
  const Picture input = DxPicture(pixels, 320, 240);
  Frame(input, 0.5f);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  Frame(input, 0.5f);
  // Only the next re-creation fails. The puts that follow land while the renderer is failed.
  FailNext("IDirect3D9::CreateDevice", D3DERR_NOTAVAILABLE);
  ASSERT_EQ(Put(u"HeightMapFile", CComVariant((dir_.path() / "map.png").string().c_str())), S_OK);
  ASSERT_EQ(Put(u"MaxZHeight", CComVariant(0.4f)), S_OK);
  // The expected frame is the input with the unrecoverable text, compared sample for sample.
  EXPECT_EQ(Frame(input, 0.5f), WithText(pixels, 320, 240, kUnrecoverableText));
  EXPECT_TRUE(EffectRendererFailed);
  EXPECT_FALSE(TheEffectRenderer.ShadersUsable()) << "no effect without a device";
  EXPECT_TRUE(TheEffectRenderer.HeightMapPending()) << "kept for the re-created renderer";
  EXPECT_TRUE(Object().Properties().heightMapChanged);

  // The renderer is re-created, and the still-pending map is then loaded.
  EXPECT_EQ(GreenPixels(Frame(input, 0.5f)), 0) << "re-created, rendering again";
  EXPECT_FALSE(EffectRendererFailed);
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.4f);
  // The all-white map gives the full −MaxZHeight displacement, which is −0.4.
  EXPECT_NEAR(MiddleDisplacement(), -0.4f, 1e-6) << "the map was loaded";
  EXPECT_FALSE(TheEffectRenderer.HeightMapPending());
  EXPECT_FALSE(Object().Properties().heightMapChanged);
}

TEST_F(EffectTransformTest, AHeightMapPutWhileTheLastOneLoadsIsLoadedByTheNextFrame) {
  testing_support::WritePng(dir_.path() / "a.png", testing_support::Picture(4, 4, {0, 0, 0, 255}));
  testing_support::WritePng(dir_.path() / "b.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  const std::string first = (dir_.path() / "a.png").string();
  const CComBSTR second((dir_.path() / "b.png").string().c_str());
  ASSERT_EQ(Put(u"HeightMapFile", CComVariant(first.c_str())), S_OK);
  ASSERT_EQ(Put(u"MaxZHeight", CComVariant(0.3f)), S_OK);
  const Picture input = DxPicture(UniformFrame(32, 24, 0xFF406080), 32, 24);
  TransformDriver& driver = Driver(transform_);
  ASSERT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);

  // The first map's picture is opened while the frame holds the render lock.
  platform::fault::HoldNext("GdipCreateBitmapFromFile", first);
  // The frame blocks inside the first map's load while holding the render lock. The puts below
  // take only the properties lock, so they return.
  std::thread frame([&] { EXPECT_EQ(driver.Execute(), S_OK); });
  EXPECT_TRUE(platform::fault::AwaitHeld("GdipCreateBitmapFromFile"));
  EXPECT_EQ(transform_->put_HeightMapFile(second), S_OK);
  EXPECT_EQ(transform_->put_MaxZHeight(0.6f), S_OK);
  platform::fault::Release("GdipCreateBitmapFromFile");
  frame.join();
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.3f) << "the frame loaded the map it started with";
  // a.png is black, so the grid stays flat.
  EXPECT_EQ(MiddleDisplacement(), 0.0f);

  EXPECT_EQ(driver.Execute(), S_OK);
  EXPECT_EQ(Uniform("gMaxWarpHeight"), 0.6f);
  // The names differed, so the flag survived, and this frame loads b.png with 0.6.
  EXPECT_NEAR(MiddleDisplacement(), -0.6f, 1e-6) << "the map put during the load";
  EXPECT_FALSE(Object().Properties().heightMapChanged);
}

TEST_F(EffectTransformTest, AMedianFrameFailingAtPassThreeLeavesNothingForTheNextSize) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"median_filter")), S_OK);
  const Picture small = DxPicture(FrameOf(testing_support::PatternPicture(24, 20)), 24, 20);
  const Picture large = DxPicture(FrameOf(testing_support::PatternPicture(40, 30)), 40, 30);
  const Picture expected = Frame(small, 0.5f);
  // Per the test's name, the third pass fails, so the 40 × 30 frame fails.
  platform::fault::Inject({"ID3DXEffect::Pass", D3DERR_INVALIDCALL, 3, 1, ""});
  Frame(large, 0.5f);
  EXPECT_TRUE(EffectRendererFailed);
  // No ping-pong targets are left, and the small frame that follows matches its earlier result.
  EXPECT_FALSE(TheEffectRenderer.HasPingPongTargets());
  EXPECT_EQ(Frame(small, 0.5f), expected);
  EXPECT_FALSE(EffectRendererFailed);
}

TEST_F(EffectTransformTest, PutsOfTheHeightMapWhileFramesRenderOnAnotherThread) {
  testing_support::WritePng(dir_.path() / "a.png", testing_support::Picture(4, 4, {255, 255, 255, 255}));
  testing_support::WritePng(dir_.path() / "b.png", testing_support::Picture(4, 4, {0, 0, 0, 255}));
  const CComVariant names[] = {CComVariant((dir_.path() / "a.png").string().c_str()),
                               CComVariant((dir_.path() / "b.png").string().c_str())};
  const Picture input = DxPicture(UniformFrame(16, 12, 0xFF406080), 16, 12);
  TransformDriver& driver = Driver(transform_);
  ASSERT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);
  std::atomic<bool> rendering{true};
  std::thread frames([&] {
    // Six frames are run while puts interleave with them; their results are not checked.
    for (int i = 0; i < 6; ++i) driver.Execute();
    rendering = false;
  });
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(transform_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  // Names alternate between the two files until the frames finish, with at least 50 puts. The
  // check below requires that no frame failed.
  for (int i = 0; rendering || i < 50; ++i) transform_->put_HeightMapFile(names[i % 2].bstrVal);
  frames.join();
  EXPECT_FALSE(EffectRendererFailed);
}

TEST_F(EffectTransformTest, SurfacesOfEveryLayoutGiveTheSameFrame) {
  ASSERT_EQ(Put(u"FxType", CComVariant(u"edge_detect")), S_OK);
  const Picture input = DxPicture(FrameOf(testing_support::PatternPicture(24, 18)), 24, 18);
  // Exact and Padded row pitches, and the other formats, are all converted to the same frame.
  const Picture inPlace = Frame(input, 0.5f, nullptr, DXPF_ARGB32, RowPitch::Exact);
  EXPECT_EQ(Frame(input, 0.5f, nullptr, DXPF_ARGB32, RowPitch::Padded), inPlace);
  // The pixels are opaque, so premultiplied and straight samples agree.
  EXPECT_EQ(Frame(input, 0.5f, nullptr, DXPF_PMARGB32, RowPitch::Exact), inPlace) << "opaque: premultiplied alike";
  Picture rgb24 = Frame(input, 0.5f, nullptr, DXPF_RGB24, RowPitch::Padded);
  // Only the red and blue of each sample are compared.
  for (std::size_t i = 0; i < rgb24.samples.size(); ++i) {
    EXPECT_EQ(rgb24.samples[i].Red, inPlace.samples[i].Red);
    EXPECT_EQ(rgb24.samples[i].Blue, inPlace.samples[i].Blue);
  }
}

TEST_F(EffectTransformTest, AnUnlockableSurfaceOrAnEmptyFrameEndsTheFrameQuietly) {
  const Picture input = DxPicture(GradientFrame(16, 12), 16, 12);
  TransformDriver& driver = Driver(transform_);
  ASSERT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);
  // The read-write lock, used for the output, fails, so the surfaces never open and the frame ends
  // quietly.
  FailNext("IDXSurface::LockSurface", E_OUTOFMEMORY, "DXLOCKF_READWRITE");
  platform::d3d9::StartCallLog();
  EXPECT_EQ(driver.Execute(), S_OK);
  // No D3D9 call is logged, so nothing was uploaded or rendered.
  EXPECT_THAT(platform::d3d9::TakeCallLog(), ::testing::IsEmpty()) << "nothing rendered";
  Picture output;
  ASSERT_EQ(driver.ReadOutput(&output), S_OK);
  // The output keeps its zeroed samples.
  EXPECT_EQ(output.at(3, 3), DXSAMPLE{}) << "nothing drawn";
  EXPECT_FALSE(EffectRendererFailed);

  // A 0 × 0 input makes an empty frame, which ends before anything is rendered.
  const Picture empty{0, 0, {}};
  TransformDriver& emptyDriver = Driver(transform_);
  ASSERT_EQ(emptyDriver.Setup(std::span(&empty, 1), DXPF_ARGB32), S_OK);
  EXPECT_EQ(emptyDriver.Execute(), S_OK);
  EXPECT_THAT(platform::d3d9::TakeCallLog(), ::testing::IsEmpty());
  platform::d3d9::StopCallLog();
}

TEST_F(EffectTransformTest, ValuesThatAreNoNumbersRenderWithoutHarm) {
  const Picture input = DxPicture(GradientFrame(24, 18), 24, 18);
  for (const char16_t* effect : {u"ripple_wave", u"shape_warp", u"many_ripple_waves", u"flag_flutter",
                                 u"edge_detect", u"sepia_tone", u"median_filter"}) {
    // NaN and both infinities are put through every float property, for each of the seven effects.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
      ASSERT_EQ(Put(u"FxType", CComVariant(effect)), S_OK);
      for (const char16_t* property : {u"FxProgress", u"CenterX", u"CenterY", u"WavesAmplitude", u"WavesTimeLimit",
                                       u"WavesSourceFreq", u"WavesWaveLength", u"FadeIOParam", u"WarpProgress"})
        ASSERT_EQ(Put(property, CComVariant(bad)), S_OK);
      const Picture out = Frame(input, 0.5f);
      // Each frame still comes out at the input's width of 24.
      EXPECT_EQ(out.width, 24);
    }
  }
}

}  // namespace
