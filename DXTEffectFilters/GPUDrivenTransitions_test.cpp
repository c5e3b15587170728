// The transition transform driven as the editing services drive it: properties
// put by name, frames of two inputs executed, failures shown over A and
// recovered from, the renderer-wide bump map, and the module-wide state its
// frames share with the effect transform.
#include "DXTEffectFilters/GPUDrivenTransitions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "DXTEffectFilters/GPUDrivenEffects.h"
#include "DXTEffectFilters/ShadeworkModule.h"
#include "DXTEffectFilters/testing/ShadeworkFixture.h"
#include "platform/crt/crt.h"
#include "platform/des/des.h"
#include "platform/dxtrans/TransformDriver.h"
#include "platform/win32/window.h"
#include "tests/support/TempDir.h"

namespace {

using namespace shadework_testing;
using platform::dxtrans::Picture;
using platform::dxtrans::RowPitch;
using platform::dxtrans::TransformDriver;
using platform::fault::FailNext;


// Builds a picture of one colour, width x height; most tests use these as A and B.
Picture Uniform(LONG width, LONG height, std::uint32_t argb) {
  return DxPicture(UniformFrame(width, height, argb), width, height);
}


// The calls of the log that start with `call`.
long Count(const std::vector<std::string>& log, std::string_view call) {
  // rfind at position 0 matches only at the start, so this counts the calls that begin with the
  // prefix, whatever arguments follow it.
  return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(call, 0) == 0; });
}

// Each test starts from fresh module state with a transform of its own; drivers made through
// Driver live until TearDown.
class TransitionTransformTest : public ModuleStateTest {
 protected:
  void SetUp() override {
    ModuleStateTest::SetUp();
    transform_ = Create();
  }
  void TearDown() override {
    // Drivers hold the transform, so they are cleared before it is released and before the module
    // state is torn down.
    drivers_.clear();
    transform_.Release();
    ModuleStateTest::TearDown();
  }
  // The module loaded again, on the adapter given.
  void Reload(const platform::d3d9::AdapterSettings& adapter) {
    // TearDown runs first so that the adapter setting applies when the module and its renderers
    // are set up again.
    TearDown();
    platform::d3d9::SetAdapter(adapter);
    SetUp();
  }

  static CComPtr<IGPUDrivenTransitions> Create() {
    CComPtr<IGPUDrivenTransitions> transform;
    EXPECT_EQ(GPUDrivenTransitions::CreateInstance(&transform), S_OK);
    return transform;
  }
  static GPUDrivenTransitions& Object(IGPUDrivenTransitions* transform) {
    // Casts from the interface pointer to the implementing object, so tests can read Properties
    // directly.
    return *static_cast<GPUDrivenTransitions*>(transform);
  }
  GPUDrivenTransitions& Object() { return Object(transform_); }

  TransformDriver& Driver(IUnknown* transform) {
    // Each driver sits in a unique_ptr, so the returned reference stays valid while the vector
    // grows.
    drivers_.emplace_back(std::make_unique<TransformDriver>(transform));
    return *drivers_.back();
  }
  // One frame of `transform` (the test's own by default) from A into B.
  Picture Frame(const Picture& a, const Picture& b, float progress, IGPUDrivenTransitions* transform = nullptr,
                DXSAMPLEFORMATENUM format = DXPF_ARGB32) {
    // Sets up both inputs and renders one frame at the given progress. A setup or render failure
    // is recorded as a test failure, but the output is still returned.
    TransformDriver& driver = Driver(transform ? transform : transform_.p);
    const Picture inputs[] = {a, b};
    EXPECT_EQ(driver.Setup(inputs, format), S_OK);
    Picture output;
    EXPECT_EQ(driver.RenderFrame(progress, &output), S_OK);
    return output;
  }
  HRESULT Put(const char16_t* name, const CComVariant& value, IGPUDrivenTransitions* transform = nullptr) {
    return Driver(transform ? transform : transform_.p).PutProperty(name, value);
  }
  // Reads a float parameter back from the transition renderer's effect, showing what the last
  // frame passed to the shader.
  float UniformValue(const char* name) { return FloatOf(TheTransitionRenderer.Effect(), name); }
  std::string WriteBumpMap(const char* name, std::uint32_t seed) {
    // Writes a 16 x 16 bump map built from the seed into the temporary directory and returns its
    // full path.
    const auto bytes = BumpMapDds(16, 16, seed);
    return dir_.Write(name, std::string(bytes.begin(), bytes.end())).string();
  }

  CComPtr<IGPUDrivenTransitions> transform_;
  std::vector<std::unique_ptr<TransformDriver>> drivers_;
  testing_support::TempDir dir_;
  const Picture red_ = Uniform(32, 24, 0xFFFF0000);
  const Picture green_ = Uniform(32, 24, 0xFF00FF00);
};

TEST_F(TransitionTransformTest, AnswersItsInterfacesAndTheFreeThreadedMarshaler) {
  for (REFIID iid : {IID_IUnknown, IID_IDXEffect, IID_IGPUDrivenTransitions, IID_IDispatch, IID_IMarshal,
                     IID_IDXTransform, IID_IDXBaseObject, IID_IObjectWithSite, IID_IObjectSafety, IID_IDXSurfacePick}) {
    CComPtr<IUnknown> answered;
    EXPECT_EQ(transform_->QueryInterface(iid, reinterpret_cast<void**>(&answered)), S_OK);
  }
  // Capabilities read 0. A failing free-threaded marshaler makes creation return that HRESULT and
  // no object.
  LONG capabilities = -1;
  EXPECT_EQ(transform_->get_Capabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 0);
  FailNext("CoCreateFreeThreadedMarshaler", E_OUTOFMEMORY);
  CComPtr<IGPUDrivenTransitions> none;
  EXPECT_EQ(GPUDrivenTransitions::CreateInstance(&none), E_OUTOFMEMORY);
  EXPECT_EQ(none.p, nullptr);
}

TEST_F(TransitionTransformTest, PropertiesHaveTheirOwnDispatchIds) {
  CComPtr<IDispatch> dispatch;
  ASSERT_EQ(transform_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
  struct Case {
    const char16_t* name;
    DISPID id;
  };
  // The expected ids are those given in kGPUDrivenTransitionsMembers.
  for (const Case& c : {Case{u"Bumpiness", 1}, Case{u"TxProgress", 3}, Case{u"TxType", 5}, Case{u"BumpFileName", 6},
                        Case{u"RippleWipeAmplitude", 7}, Case{u"RippleWipeTimeLimit", 12}, Case{u"Randomize", 13},
                        Case{u"CenterX", 14}, Case{u"CenterY", 15}}) {
    std::u16string name = c.name;
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id), S_OK);
    EXPECT_EQ(id, c.id) << std::string(name.begin(), name.end());
  }
}

TEST_F(TransitionTransformTest, PropertiesAreStoredAsTheirSettersSay) {
  const TransitionProperties defaults = Object().Properties();
  EXPECT_EQ(defaults.bumpiness, 0.3f);
  EXPECT_EQ(defaults.depth, 1.0f);
  EXPECT_EQ(defaults.rippleAmount, 0.5f);
  EXPECT_EQ(defaults.wipeSourceFrequency, 8.0f);
  EXPECT_EQ(defaults.bumpFileName, u"");
  // Values arrive as float, double and long variants and are stored as floats. CenterX 0.25
  // becomes 1.0 and CenterY 0.25 becomes -1.0 through the setters' factors.
  EXPECT_EQ(Put(u"CenterX", CComVariant(0.25f)), S_OK);
  EXPECT_EQ(Put(u"CenterY", CComVariant(0.25)), S_OK);
  EXPECT_EQ(Put(u"RippleWipeEnergyLoss", CComVariant(LONG{2})), S_OK);
  EXPECT_EQ(Put(u"Depth", CComVariant(1.5)), S_OK);
  const TransitionProperties p = Object().Properties();
  EXPECT_EQ(p.centreX, 1.0f);
  EXPECT_EQ(p.centreY, -1.0f);
  EXPECT_EQ(p.wipeEnergyLoss, 2.0f);
  EXPECT_EQ(p.depth, 1.5f);
  // Only the value 1 turns Randomize on.
  for (auto [value, on] : {std::pair{1, true}, std::pair{2, false}, std::pair{-1, false}}) {
    EXPECT_EQ(Put(u"Randomize", CComVariant(LONG{value})), S_OK);
    EXPECT_EQ(Object().Properties().randomize, on) << value;
  }
}

TEST_F(TransitionTransformTest, TheTransitionFollowsTxTypeWrittenInAnyCase) {
  struct Case {
    const char16_t* name;
    std::int32_t type;
  };
  // Each expected type is what the earlier names left. " ripple_wipe", "ripple-wipe" and the empty
  // name do not match, so the 2 set by Ripple_Dissolve stays.
  for (const Case& c : {Case{u"HORIZONTAL_FLIP", 0}, Case{u"Ripple_Dissolve", 2}, Case{u" ripple_wipe", 2},
                        Case{u"ripple-wipe", 2}, Case{u"", 2}, Case{u"Watery_Dissolve", 3}, Case{u"ripple_wipe", 4},
                        Case{u"vertical_flip", 1}}) {
    EXPECT_EQ(Put(u"TxType", CComVariant(c.name)), S_OK);
    EXPECT_EQ(Object().Properties().transitionType, c.type) << std::u16string(c.name).size();
  }
  // A null BSTR matches nothing either and keeps the 1 set by vertical_flip.
  CComVariant missing;
  missing.vt = VT_BSTR;
  missing.bstrVal = nullptr;
  EXPECT_EQ(Put(u"TxType", missing), S_OK);
  EXPECT_EQ(Object().Properties().transitionType, 1);
}

TEST_F(TransitionTransformTest, TxProgressHasNoRangeCheckButProgressHas) {
  // Progress is range-checked and refuses 1.5, so it stays 0.25. TxProgress stores 1.5, and the
  // executed frame passes it on as gProgress.
  EXPECT_EQ(Put(u"Progress", CComVariant(0.25f)), S_OK);
  EXPECT_EQ(Put(u"Progress", CComVariant(1.5f)), E_INVALIDARG);
  float progress = 0;
  transform_->get_Progress(&progress);
  EXPECT_EQ(progress, 0.25f);
  EXPECT_EQ(Put(u"TxProgress", CComVariant(1.5f)), S_OK);
  transform_->get_Progress(&progress);
  EXPECT_EQ(progress, 1.5f);
  TransformDriver& driver = Driver(transform_);
  const Picture inputs[] = {red_, green_};
  ASSERT_EQ(driver.Setup(inputs, DXPF_ARGB32), S_OK);
  ASSERT_EQ(driver.Execute(), S_OK);
  EXPECT_EQ(UniformValue("gProgress"), 1.5f);
}

// The edge cases of the transition transform; a failed transition frame
// re-creates the transition renderer only, as each renderer has its own flag.
TEST_F(TransitionTransformTest, EdgeCasesOfTheTransform) {
  struct Case {
    const char* what;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"a new instance renders vertical_flip",
       [&] {
         platform::d3d9::StartCallLog();
         Frame(red_, green_, 0.3f);
         // txType 1 is vertical_flip, the default in TransitionProperties.
         EXPECT_THAT(platform::d3d9::TakeCallLog(), ::testing::Contains("ID3DXEffect::SetInt(\"txType\", 1)"));
       }},
      {"both flips render flipTx; only the parameters differ",
       [&] {
         for (const char16_t* flip : {u"horizontal_flip", u"vertical_flip"}) {
           ASSERT_EQ(Put(u"TxType", CComVariant(flip)), S_OK);
           platform::d3d9::StartCallLog();
           Frame(red_, green_, 0.3f);
           const auto log = platform::d3d9::TakeCallLog();
           EXPECT_EQ(Count(log, "ID3DXEffect::SetTechnique(\"flipTx\")"), 1);
           // The flips differ only in txType: 0 for horizontal, 1 for vertical.
           EXPECT_EQ(Count(log, std::string("ID3DXEffect::SetInt(\"txType\", ") + (flip[0] == u'h' ? "0)" : "1)")), 1);
         }
       }},
      {"a watery dissolve without BumpFileName keeps the renderer's bump map (none in a fresh process)",
       [&] {
         ASSERT_EQ(Put(u"TxType", CComVariant(u"watery_dissolve")), S_OK);
         Frame(red_, green_, 0.3f);
         // No instance has put a name, so no map is loaded.
         EXPECT_EQ(TheTransitionRenderer.BumpTexture(), nullptr);
         CComPtr<IGPUDrivenTransitions> other = Create();
         ASSERT_EQ(Put(u"BumpFileName", CComVariant(WriteBumpMap("bump.dds", 2).c_str()), other), S_OK);
         ASSERT_EQ(Put(u"TxType", CComVariant(u"watery_dissolve"), other), S_OK);
         Frame(red_, green_, 0.3f, other);
         IDirect3DTexture9* bump = TheTransitionRenderer.BumpTexture();
         ASSERT_NE(bump, nullptr);
         // This frame of the first instance neither reloads nor drops the map that the other
         // instance loaded.
         Frame(red_, green_, 0.4f);
         EXPECT_EQ(TheTransitionRenderer.BumpTexture(), bump) << "kept";
       }},
      {"a second instance lowers the bump-pending flag: the first one's name is not loaded",
       [&] {
         ASSERT_EQ(Put(u"TxType", CComVariant(u"watery_dissolve")), S_OK);
         ASSERT_EQ(Put(u"BumpFileName", CComVariant(WriteBumpMap("first.dds", 3).c_str())), S_OK);
         // Creating the second instance after the put lowers the flag, so the first instance's
         // name is never loaded.
         CComPtr<IGPUDrivenTransitions> second = Create();
         EXPECT_FALSE(TheTransitionRenderer.BumpPending());
         Frame(red_, green_, 0.3f);
         EXPECT_EQ(TheTransitionRenderer.BumpTexture(), nullptr);
       }},
      {"a 720 x 576 frame is rendered whole, not as two fields",
       [&] {
         const Picture large = Uniform(720, 576, 0xFF406080);
         platform::d3d9::StartCallLog();
         Frame(large, large, 0.3f);
         const auto log = platform::d3d9::TakeCallLog();
         EXPECT_EQ(Count(log, "IDirect3DDevice9::Present"), 1);
         // One Present for the whole frame, and one full-size SetViewport for each of the two
         // uploads.
         EXPECT_EQ(Count(log, "IDirect3DDevice9::SetViewport({0, 0, 720, 576"), 2) << "one per upload";
       }},
      {"a failed transition frame re-creates the transition renderer, not the effect renderer",
       [&] {
         CComPtr<IGPUDrivenEffects> effect;
         ASSERT_EQ(GPUDrivenEffects::CreateInstance(&effect), S_OK);
         const Picture grey = Uniform(320, 240, 0xFF404040);
         FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
         // The failed frame shows A with the device-lost text, counted by its green pixels, and
         // raises only the transition flag.
         EXPECT_GT(GreenPixels(Frame(grey, grey, 0.3f)), 100);
         EXPECT_TRUE(TransitionRendererFailed);
         EXPECT_FALSE(EffectRendererFailed);
         TransformDriver& driver = Driver(effect);
         ASSERT_EQ(driver.Setup(std::span(&red_, 1), DXPF_ARGB32), S_OK);
         platform::d3d9::StartCallLog();
         Picture out;
         // An effect frame creates no device and leaves the transition flag raised.
         ASSERT_EQ(driver.RenderFrame(0.5f, &out), S_OK);
         EXPECT_EQ(Count(platform::d3d9::TakeCallLog(), "IDirect3D9::CreateDevice"), 0)
             << "the effect renderer is left alone";
         EXPECT_TRUE(TransitionRendererFailed) << "only a transition frame lowers it";
         // The next transition frame creates one device, lowers the flag and renders without text.
         EXPECT_EQ(GreenPixels(Frame(grey, grey, 0.3f)), 0);
         EXPECT_EQ(Count(platform::d3d9::TakeCallLog(), "IDirect3D9::CreateDevice"), 1) << "re-created";
         EXPECT_FALSE(TransitionRendererFailed);
       }},
      {"Randomize draws a centre once, for ripple_dissolve and ripple_wipe only",
       [&] {
         ASSERT_EQ(Put(u"Randomize", CComVariant(LONG{1})), S_OK);
         for (const char16_t* type : {u"horizontal_flip", u"vertical_flip", u"watery_dissolve"}) {
           ASSERT_EQ(Put(u"TxType", CComVariant(type)), S_OK);
           Frame(red_, green_, 0.3f);
           EXPECT_FALSE(Object().Properties().centrePicked);
         }
         for (const char16_t* type : {u"ripple_dissolve", u"ripple_wipe"}) {
           CComPtr<IGPUDrivenTransitions> instance = Create();
           ASSERT_EQ(Put(u"Randomize", CComVariant(LONG{1}), instance), S_OK);
           ASSERT_EQ(Put(u"TxType", CComVariant(type), instance), S_OK);
           // Seeding 11 and drawing twice gives the two values the transform will draw once the
           // same seed is set again.
           platform::crt::SeedRand(11);
           const float r1 = static_cast<float>(platform::crt::Rand()) / 32767.0f;
           const float r2 = static_cast<float>(platform::crt::Rand()) / 32767.0f;
           platform::crt::SeedRand(11);
           Frame(red_, green_, 0.3f, instance);
           const TransitionProperties drawn = Object(instance).Properties();
           EXPECT_TRUE(drawn.centrePicked);
           // r in [0, 1] maps to a centre in [-4/3, 4/3] by r * 2/3 * 4 - 4/3; for example, r =
           // 0.5 gives 0.
           EXPECT_FLOAT_EQ(drawn.centreX, r1 * (2.0f / 3.0f) * 4 - 4.0f / 3);
           EXPECT_FLOAT_EQ(drawn.centreY, r2 * (2.0f / 3.0f) * 4 - 4.0f / 3);
           // The shader receives centreX multiplied by the aspect, 32 / 24.
           EXPECT_FLOAT_EQ(UniformValue("gCentrePointX"), drawn.centreX * (32.0f / 24)) << "times the aspect";
           Frame(red_, green_, 0.4f, instance);
           // A second frame keeps the centre drawn by the first.
           EXPECT_EQ(Object(instance).Properties().centreX, drawn.centreX) << "drawn once";
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reloading with default adapter settings gives each case a fresh module, so flags, the bump
    // map and the call log do not carry over.
    Reload({});
    c.check();
    // Stops any call log a case left running.
    platform::d3d9::StopCallLog();
  }
}

TEST_F(TransitionTransformTest, AFailedBumpLoadIsNotRetriedUntilAPut) {
  // A missing bump file does not fail the frame. Writing the file afterwards is not noticed; only
  // a new put of BumpFileName loads it.
  const std::string file = (dir_.path() / "later.dds").string();
  ASSERT_EQ(Put(u"TxType", CComVariant(u"watery_dissolve")), S_OK);
  ASSERT_EQ(Put(u"BumpFileName", CComVariant(file.c_str())), S_OK);
  // No green pixels means no error text, so the frame rendered without a bump map.
  EXPECT_EQ(GreenPixels(Frame(red_, green_, 0.3f)), 0) << "renders without a bump map";
  EXPECT_EQ(TheTransitionRenderer.BumpTexture(), nullptr);
  WriteBumpMap("later.dds", 4);
  Frame(red_, green_, 0.3f);
  EXPECT_EQ(TheTransitionRenderer.BumpTexture(), nullptr) << "not tried again";
  ASSERT_EQ(Put(u"BumpFileName", CComVariant(file.c_str())), S_OK);
  Frame(red_, green_, 0.3f);
  EXPECT_NE(TheTransitionRenderer.BumpTexture(), nullptr);
}

TEST_F(TransitionTransformTest, ARecreatedRendererHasNoBumpMapUntilANameIsPut) {
  // A re-created renderer starts without a bump map and does not load the earlier name until it is
  // put again.
  const CComVariant bump(WriteBumpMap("bump.dds", 5).c_str());
  ASSERT_EQ(Put(u"TxType", CComVariant(u"watery_dissolve")), S_OK);
  ASSERT_EQ(Put(u"BumpFileName", bump), S_OK);
  Frame(red_, green_, 0.3f);
  ASSERT_NE(TheTransitionRenderer.BumpTexture(), nullptr);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  Frame(red_, green_, 0.3f);
  ASSERT_TRUE(TransitionRendererFailed);
  // The first of these frames re-creates the renderer; neither frame loads the map.
  for (int frame = 0; frame < 2; ++frame) {
    Frame(red_, green_, 0.3f);
    EXPECT_FALSE(TransitionRendererFailed);
    EXPECT_EQ(TheTransitionRenderer.BumpTexture(), nullptr) << "lost with the re-creation";
  }
  ASSERT_EQ(Put(u"BumpFileName", bump), S_OK);
  Frame(red_, green_, 0.3f);
  EXPECT_NE(TheTransitionRenderer.BumpTexture(), nullptr);
}

TEST_F(TransitionTransformTest, AnEffectFailureRecreatesOnlyTheEffectRenderer) {
  // The reverse of the edge case above: a failed effect renderer is re-created only by the next
  // effect frame, not by a transition frame.
  CComPtr<IGPUDrivenEffects> effect;
  ASSERT_EQ(GPUDrivenEffects::CreateInstance(&effect), S_OK);
  TransformDriver& driver = Driver(effect);
  ASSERT_EQ(driver.Setup(std::span(&red_, 1), DXPF_ARGB32), S_OK);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  ASSERT_EQ(driver.Execute(), S_OK);
  EXPECT_TRUE(EffectRendererFailed);
  platform::d3d9::StartCallLog();
  EXPECT_EQ(GreenPixels(Frame(red_, green_, 0.3f)), 0);
  EXPECT_EQ(Count(platform::d3d9::TakeCallLog(), "IDirect3D9::CreateDevice"), 0) << "the transition renderer is left alone";
  EXPECT_TRUE(EffectRendererFailed);
  ASSERT_EQ(driver.Execute(), S_OK);
  EXPECT_EQ(Count(platform::d3d9::TakeCallLog(), "IDirect3D9::CreateDevice"), 1);
  platform::d3d9::StopCallLog();
  EXPECT_FALSE(EffectRendererFailed);
}

TEST_F(TransitionTransformTest, AFrameWithOnlyAShowsAAsItIs) {
  // With only A connected, the frame copies A, calls no device method and leaves a raised flag
  // alone.
  const Picture a = DxPicture(GradientFrame(32, 24), 32, 24);
  TransformDriver& driver = Driver(transform_);
  ASSERT_EQ(driver.Setup(std::span(&a, 1), DXPF_ARGB32), S_OK);
  TransitionRendererFailed = true;  // left alone by such a frame
  platform::d3d9::StartCallLog();
  Picture out;
  ASSERT_EQ(driver.RenderFrame(0.5f, &out), S_OK);
  EXPECT_THAT(platform::d3d9::TakeCallLog(), ::testing::IsEmpty()) << "nothing rendered, nothing re-created";
  platform::d3d9::StopCallLog();
  EXPECT_EQ(out, a);
  EXPECT_TRUE(TransitionRendererFailed);
}

TEST_F(TransitionTransformTest, TheOverlayIsDrawnWithoutAnEffectInstance) {
  // The text is drawn without any GPUDrivenEffects instance. Pixel (5, 5) lies outside the text
  // and keeps A's colour.
  const Picture a = Uniform(320, 240, 0xFF404040);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  const Picture failed = Frame(a, a, 0.5f);
  EXPECT_GT(GreenPixels(failed), 100) << "\"Device Lost! Attempting to recover...\"";
  EXPECT_EQ(failed.at(5, 5), a.at(5, 5)) << "A outside the text";
  // Below 320 × 240 in area the text has no size: A alone.
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  // 64 x 48 is smaller in area than 320 x 240, so the failed frame equals A.
  const Picture small = DxPicture(GradientFrame(64, 48), 64, 48);
  EXPECT_EQ(Frame(small, small, 0.5f), small);
}

TEST_F(TransitionTransformTest, WhileTheRendererCannotBeRecreatedEveryFrameSaysSo) {
  const Picture a = Uniform(320, 240, 0xFF404040);
  // A frame rendered normally, kept as the reference for the end.
  const Picture rendered = Frame(a, a, 0.5f);
  FailNext("IDirect3DDevice9::Present", D3DERR_DEVICELOST);
  Frame(a, a, 0.5f);
  // While device creation keeps failing, each two-input frame shows the unrecoverable text with
  // the flag raised. Once creation works, the next frame renders as before.
  platform::fault::Inject({"IDirect3D9::CreateDevice", D3DERR_NOTAVAILABLE, 0, 2, ""});
  for (int frame = 0; frame < 2; ++frame) {
    EXPECT_GT(GreenPixels(Frame(a, a, 0.5f)), 100) << "\"Device lost and attempt to recover failed, ...\"";
    EXPECT_TRUE(TransitionRendererFailed);
  }
  EXPECT_EQ(Frame(a, a, 0.5f), rendered) << "rendering starts by itself";
}

TEST_F(TransitionTransformTest, TheRippleDissolveWithoutShadersShowsOneMessageBoxAFrame) {
  platform::d3d9::AdapterSettings adapter;
  // On an adapter with pixel shader 1.4, the ripple dissolve fails on every frame, and each
  // failure shows exactly one message box.
  adapter.pixelShaderVersion = D3DPS_VERSION(1, 4);
  Reload(adapter);
  ASSERT_EQ(Put(u"TxType", CComVariant(u"ripple_dissolve")), S_OK);
  const Picture a = Uniform(320, 240, 0xFF404040);
  platform::TakeMessageBoxes();
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_GT(GreenPixels(Frame(a, a, 0.5f)), 100) << "fails every frame";
    const auto boxes = platform::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << frame;
    EXPECT_EQ(boxes[0].caption, "Transition Error Message");
  }
  // The flips still render, through the fixed pipeline.
  ASSERT_EQ(Put(u"TxType", CComVariant(u"horizontal_flip")), S_OK);
  // This flip frame follows a failed one and re-creates the renderer; the next flip frame is the
  // one checked for having no text.
  Frame(a, a, 0.5f);
  EXPECT_EQ(GreenPixels(Frame(a, a, 0.5f)), 0);
}

TEST_F(TransitionTransformTest, WithoutAUsableCardBothClassesShowTheirInputWithTheUnrecoverableText) {
  platform::d3d9::AdapterSettings adapter;
  adapter.devCaps = 0;  // no transform and lighting, not one of the listed parts
  Reload(adapter);
  // Both flags are already raised by the load, and each class shows its input with the text.
  EXPECT_TRUE(TransitionRendererFailed);
  EXPECT_TRUE(EffectRendererFailed);
  const Picture a = Uniform(320, 240, 0xFF404040);
  EXPECT_GT(GreenPixels(Frame(a, a, 0.5f)), 100);
  CComPtr<IGPUDrivenEffects> effect;
  ASSERT_EQ(GPUDrivenEffects::CreateInstance(&effect), S_OK);
  TransformDriver& driver = Driver(effect);
  ASSERT_EQ(driver.Setup(std::span(&a, 1), DXPF_ARGB32), S_OK);
  Picture out;
  ASSERT_EQ(driver.RenderFrame(0.5f, &out), S_OK);
  EXPECT_GT(GreenPixels(out), 100);
  EXPECT_TRUE(TransitionRendererFailed);
}

// The transition renderer's window and device fail at load: its flag alone is
// raised, and its frames show the unrecoverable text until a re-creation works.
TEST_F(TransitionTransformTest, ATransitionRendererThatCannotBeSetUpAtLoadRaisesItsOwnFlag) {
  struct Case {
    const char* call;
    std::int32_t code;
    const char* subject;
  };
  for (const Case& c : {Case{"RegisterClassExA", ERROR_NOT_ENOUGH_MEMORY, "zoral_D3DWINDOW_TX"},
                        Case{"IDirect3D9::CreateDevice", D3DERR_NOTAVAILABLE, ""}}) {
    SCOPED_TRACE(c.call);
    TearDown();
    FailNext(c.call, c.code, c.subject);
    SetUp();
    EXPECT_TRUE(TransitionRendererFailed);
    EXPECT_FALSE(EffectRendererFailed);
    const Picture a = Uniform(320, 240, 0xFF404040);
    const Picture out = Frame(a, a, 0.5f);
    // With the window class failing, frames keep showing the text. With only the device failing at
    // load, the next frame re-creates it and renders.
    EXPECT_EQ(GreenPixels(out) > 100, std::string(c.call) == "RegisterClassExA") << "without a window no re-creation";
  }
}

TEST_F(TransitionTransformTest, TheTransitionRendererIsSetUpBeforeTheEffectRenderer) {
  TearDown();
  platform::d3d9::StartCallLog();
  SetUp();
  const auto log = platform::d3d9::TakeCallLog();
  platform::d3d9::StopCallLog();
  std::vector<std::string> effects;
  for (const std::string& line : log)
    if (line.rfind("D3DXCreateEffect(", 0) == 0) effects.push_back(line);
  // The two D3DXCreateEffect calls are told apart by the source size in their arguments: the
  // transition source comes first, the effect source second.
  const auto sourceSize = [](const char* file) { return std::to_string(std::filesystem::file_size(file)); };
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_THAT(effects[0], ::testing::HasSubstr("ptr, " + sourceSize(ZORAL_TRANSITION_SOURCE) + ","));
  EXPECT_THAT(effects[1], ::testing::HasSubstr("ptr, " + sourceSize(ZORAL_EFFECT_SOURCE) + ","));
  EXPECT_EQ(Count(log, "IDirect3D9::CreateDevice"), 2) << "a device each";
}

TEST_F(TransitionTransformTest, PicturesOfDifferentSizesAreRefusedAtSetup) {
  TransformDriver& driver = Driver(transform_);
  // A is 32 x 24 and B is 30 x 24, so setup refuses them.
  const Picture inputs[] = {red_, Uniform(30, 24, 0xFF00FF00)};
  EXPECT_EQ(driver.Setup(inputs, DXPF_ARGB32), E_INVALIDARG);
}

TEST_F(TransitionTransformTest, AnUnlockableInputEndsTheFrameQuietly) {
  TransformDriver& driver = Driver(transform_);
  const Picture inputs[] = {red_, green_};
  ASSERT_EQ(driver.Setup(inputs, DXPF_ARGB32), S_OK);
  // Fails the read lock of B. The frame ends before the renderer is touched, so the output keeps
  // zero samples and no flag is raised.
  platform::fault::Inject({"IDXSurface::LockSurface", E_OUTOFMEMORY, 1, 1, "DXLOCKF_READ"});  // B
  platform::d3d9::StartCallLog();
  EXPECT_EQ(driver.Execute(), S_OK);
  EXPECT_THAT(platform::d3d9::TakeCallLog(), ::testing::IsEmpty()) << "nothing rendered";
  platform::d3d9::StopCallLog();
  Picture output;
  ASSERT_EQ(driver.ReadOutput(&output), S_OK);
  EXPECT_EQ(output.at(3, 3), DXSAMPLE{}) << "nothing drawn";
  EXPECT_FALSE(TransitionRendererFailed);
}

TEST_F(TransitionTransformTest, SurfacesOfEveryLayoutGiveTheSameFrame) {
  // ARGB32 and RGB24 surfaces must give the same red and blue values in every sample of a ripple
  // wipe.
  ASSERT_EQ(Put(u"TxType", CComVariant(u"ripple_wipe")), S_OK);
  const Picture a = DxPicture(FrameOf(testing_support::PatternPicture(24, 18)), 24, 18);
  const Picture b = DxPicture(GradientFrame(24, 18), 24, 18);
  const Picture padded = Frame(a, b, 0.4f);
  const Picture rgb24 = Frame(a, b, 0.4f, nullptr, DXPF_RGB24);
  for (std::size_t i = 0; i < rgb24.samples.size(); ++i) {
    EXPECT_EQ(rgb24.samples[i].Red, padded.samples[i].Red);
    EXPECT_EQ(rgb24.samples[i].Blue, padded.samples[i].Blue);
  }
}

TEST_F(TransitionTransformTest, ValuesThatAreNoNumbersRenderWithoutHarm) {
  const Picture a = DxPicture(GradientFrame(24, 18), 24, 18);
  for (const char16_t* type : {u"horizontal_flip", u"vertical_flip", u"ripple_dissolve", u"watery_dissolve",
                               u"ripple_wipe"}) {
    // NaN and the infinities, put into every float property for each transition, still give a
    // frame 24 samples wide.
    for (float bad : {NAN, INFINITY, -INFINITY}) {
      ASSERT_EQ(Put(u"TxType", CComVariant(type)), S_OK);
      for (const char16_t* property : {u"TxProgress", u"CenterX", u"CenterY", u"RippleAmount", u"Depth",
                                       u"Bumpiness", u"RippleWipeAmplitude", u"RippleWipeWaveLength",
                                       u"RippleWipeSourceFrequency", u"RippleWipeTimeLimit"})
        ASSERT_EQ(Put(property, CComVariant(bad)), S_OK);
      EXPECT_EQ(Frame(a, a, 0.5f).width, 24);
    }
  }
}

TEST_F(TransitionTransformTest, PutsOfTheBumpMapWhileFramesRenderOnAnotherThread) {
  const std::string names[] = {WriteBumpMap("a.dds", 1), (dir_.path() / "missing.dds").string()};
  ASSERT_EQ(Put(u"TxType", CComVariant(u"watery_dissolve")), S_OK);
  TransformDriver& driver = Driver(transform_);
  const Picture inputs[] = {Uniform(16, 12, 0xFF406080), Uniform(16, 12, 0xFF804020)};
  ASSERT_EQ(driver.Setup(inputs, DXPF_ARGB32), S_OK);
  std::atomic<bool> rendering{true};
  // Six frames run on this thread while the main thread alternates a present and a missing bump
  // file.
  std::thread frames([&] {
    for (int i = 0; i < 6; ++i) driver.Execute();
    rendering = false;
  });
  const CComVariant values[] = {CComVariant(names[0].c_str()), CComVariant(names[1].c_str())};
  // Puts continue while frames render, and at least 50 are made; the renderer must not end up
  // failed.
  for (int i = 0; rendering || i < 50; ++i) transform_->put_BumpFileName(values[i % 2].bstrVal);
  frames.join();
  EXPECT_FALSE(TransitionRendererFailed);
}

// Kids1's watery dissolve as the editing services apply its property setter
// at several times of the transition.
TEST_F(TransitionTransformTest, KidsOnesWateryDissolveFromItsPropertySetter) {
  // The property setter is a COM object, created in an apartment. The inner scope releases it
  // before CoUninitialize.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    constexpr REFERENCE_TIME kSecond = 10'000'000;
    const std::string bump = WriteBumpMap("Playset1_wateryDissolveBumpMap.dds", 9);
    CComPtr<IPropertySetter> setter;
    ASSERT_EQ(setter.CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    auto add = [&](const char16_t* name, std::initializer_list<std::pair<REFERENCE_TIME, CComVariant>> values) {
      std::vector<DEXTER_VALUE> list;
      for (const auto& [time, value] : values) {
        DEXTER_VALUE v{};
        v.v = value;
        v.rt = time;
        v.dwInterp = list.empty() ? DEXTERF_JUMP : DEXTERF_INTERPOLATE;
        list.push_back(v);
      }
      CComBSTR text(name);
      ASSERT_EQ(setter->AddProp(DEXTER_PARAM{text, 0, static_cast<LONG>(list.size())}, list.data()), S_OK);
    };
    add(u"TxType", {{0, CComVariant(u"watery_dissolve")}});
    add(u"BumpFileName", {{0, CComVariant(bump.c_str())}});
    add(u"Bumpiness", {{0, CComVariant(0.2)}});
    // RippleAmount is set to 0 at 0 s, then interpolated. At 0.25 s it is halfway to 0.6, giving
    // 0.3; Progress at 0.25 s is 0.25.
    add(u"RippleAmount", {{0, CComVariant(0.0)}, {kSecond / 2, CComVariant(0.6)}, {kSecond, CComVariant(0.2)}});
    add(u"Progress", {{0, CComVariant(0.0)}, {kSecond, CComVariant(1.0)}});

    const Picture a = DxPicture(GradientFrame(32, 24), 32, 24), b = DxPicture(VerticalRamp(32, 24, 8), 32, 24);
    TransformDriver& driver = Driver(transform_);
    const Picture inputs[] = {a, b};
    ASSERT_EQ(driver.Setup(inputs, DXPF_ARGB32), S_OK);
    struct Case {
      REFERENCE_TIME time;
      float ripple, progress;
    };
    for (const Case& c : {Case{0, 0.0f, 0.0f}, Case{kSecond / 4, 0.3f, 0.25f}, Case{kSecond / 2, 0.6f, 0.5f},
                          Case{kSecond, 0.2f, 1.0f}}) {
      ASSERT_EQ(driver.ApplyProperties(setter, c.time), S_OK) << c.time;
      ASSERT_EQ(driver.Execute(), S_OK);
      EXPECT_FALSE(TransitionRendererFailed);
      // gRippleParam, gProgress and gBumpAmount show that the applied values reach the shader on
      // every frame.
      EXPECT_FLOAT_EQ(UniformValue("gRippleParam"), c.ripple) << c.time;
      EXPECT_FLOAT_EQ(UniformValue("gProgress"), c.progress) << c.time;
      EXPECT_FLOAT_EQ(UniformValue("gBumpAmount"), 0.2f);
      EXPECT_NE(TheTransitionRenderer.BumpTexture(), nullptr) << "the DDS named by its full path";
    }
    setter.Release();
  }
  CoUninitialize();
}

}  // namespace
