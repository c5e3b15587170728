// The transform base and the driver, through a transform module built as the
// effect modules are (platform/dxtrans/testing): created by class id, set up on
// surfaces of every format, its properties put by name and from a property
// setter, its progress put, and executed.
#include "platform/dxtrans/TransformDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/atl/CComBSTR.h"
#include "platform/atl/CComPtr.h"
#include "platform/atl/CComVariant.h"
#include "platform/com/testing/ClassesRootWriter.h"
#include "platform/dxtrans/testing/TestTransformInterfaces.h"
#include "tests/support/ServerModuleTest.h"

// Bounds of work calls compare by value.
static bool operator==(const RECT& a, const RECT& b) {
  // Field by field comparison, for EXPECT_EQ on work bounds.
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace platform::dxtrans {
namespace {

using ATL::CComBSTR;
using ATL::CComPtr;
using ATL::CComVariant;
using com::ComRef;

// REFERENCE_TIME counts 100 ns units.
constexpr REFERENCE_TIME kSecond = 10'000'000;
constexpr DXSAMPLEFORMATENUM kFormats[] = {DXPF_PMARGB32, DXPF_ARGB32, DXPF_RGB32, DXPF_RGB24};

// An opaque picture whose samples differ from pixel to pixel and from seed to seed.
Picture Gradient(LONG width, LONG height, int seed = 0) {
  // Channels wrap through BYTE; alpha is always 255, so every format holds these samples
  // losslessly.
  Picture p{width, height, {}};
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x)
      p.samples.push_back({static_cast<BYTE>(x * 37 + seed), static_cast<BYTE>(y * 53 + 2 * seed),
                           static_cast<BYTE>((x ^ y) * 11 + 3 * seed), 255});
  return p;
}

// What the test transform computes: `from` mixed into `to` (or its negative) by the progress.
Picture Mixed(const Picture& from, const Picture* to, float progress) {
  auto mix = [&](BYTE a, BYTE b) {
    // Rounded linear mix, clamped to 0..255. For example, a 10 and b 245 at 0.25 give 10 + 58.75,
    // which rounds to 69. At 1.5 the result passes 255 and is clamped.
    return static_cast<BYTE>(std::clamp(std::round(a + (b - a) * double{progress}), 0.0, 255.0));
  };
  Picture out = from;
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    const DXSAMPLE a = from.samples[i];
    // With no second input the target is the colour negative with alpha kept, so alpha does not
    // change.
    const DXSAMPLE b = to ? to->samples[i]
                          : DXSAMPLE{static_cast<BYTE>(255 - a.Blue), static_cast<BYTE>(255 - a.Green),
                                     static_cast<BYTE>(255 - a.Red), a.Alpha};
    out.samples[i] = {mix(a.Blue, b.Blue), mix(a.Green, b.Green), mix(a.Red, b.Red), mix(a.Alpha, b.Alpha)};
  }
  return out;
}

class TransformDriverTest : public testing_support::ServerModuleTest {
 protected:
  TransformDriverTest() : ServerModuleTest(ZORAL_TEST_TRANSFORMS) {}

  void SetUp() override {
    ServerModuleTest::SetUp();
    // Registers the test module under the class id so CoCreateInstance can find it.
    testing_support::RegisterInprocServer(CLSID_MixTransform, module_.path());
    ASSERT_EQ(mix_.CoCreateInstance(CLSID_MixTransform, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    // The driver shares the fixture's reference on the transform.
    driver_.emplace(mix_);
  }
  void TearDown() override {
    // The driver's and the fixture's references go before the base teardown.
    driver_.reset();
    mix_.Release();
    ServerModuleTest::TearDown();
  }

  LONG WorkCalls() {
    // -1 is left when the call fails, which EXPECT_EQ also reports.
    LONG calls = -1;
    EXPECT_EQ(mix_->get_WorkCalls(&calls), S_OK);
    return calls;
  }
  RECT WorkBounds(LONG call) {
    // All -1 when the query fails.
    RECT bounds{-1, -1, -1, -1};
    EXPECT_EQ(mix_->GetWorkBounds(call, &bounds), S_OK);
    return bounds;
  }
  ULONG Generation() {
    CComPtr<IDXBaseObject> base;
    // The generation is read through the transform's IDXBaseObject.
    EXPECT_EQ(mix_.QueryInterface(&base), S_OK);
    ULONG id = 0;
    EXPECT_EQ(base->GetGenerationId(&id), S_OK);
    return id;
  }
  float Progress() {
    float progress = NAN;
    EXPECT_EQ(mix_->get_Progress(&progress), S_OK);
    return progress;
  }
  TransformDriver& driver() { return *driver_; }

  CComPtr<IMixTransform> mix_;
  std::optional<TransformDriver> driver_;
};

// Each pass sets up the same transform again on new surfaces; the opaque gradient makes every
// format exact.
TEST_F(TransformDriverTest, RendersFromAndIntoSurfacesOfEveryFormatAndPitch) {
  const Picture input = Gradient(5, 3);
  for (DXSAMPLEFORMATENUM format : kFormats) {
    for (RowPitch pitch : {RowPitch::Padded, RowPitch::Exact}) {
      SCOPED_TRACE(testing::Message() << std::hex << format << (pitch == RowPitch::Exact ? " exact" : " padded"));
      // One input, so the transform mixes toward the negative.
      ASSERT_EQ(driver().Setup(std::span(&input, 1), format, pitch), S_OK);
      Picture output;
      ASSERT_EQ(driver().RenderFrame(0.25f, &output), S_OK);
      EXPECT_EQ(output, Mixed(input, nullptr, 0.25f));
    }
  }
}

TEST_F(TransformDriverTest, CallsTheWorkProcedureOncePerExecuteWithTheOutputBounds) {
  const Picture inputs[] = {Gradient(6, 4, 1), Gradient(6, 4, 2)};
  // Two inputs, so the transform mixes toward the second.
  ASSERT_EQ(driver().Setup(inputs, DXPF_ARGB32), S_OK);
  Picture output;
  ASSERT_EQ(driver().RenderFrame(0.75f, &output), S_OK);
  EXPECT_EQ(output, Mixed(inputs[0], &inputs[1], 0.75f));
  // RenderFrame executed once, and this is the second Execute.
  ASSERT_EQ(driver().Execute(), S_OK);
  EXPECT_EQ(WorkCalls(), 2);
  EXPECT_EQ(WorkBounds(0), (RECT{0, 0, 6, 4}));
  EXPECT_EQ(WorkBounds(1), (RECT{0, 0, 6, 4}));
}

// Each Setup reconnects the transform, and WorkCalls keeps counting across cases, so calls tracks
// the first index of each case.
TEST_F(TransformDriverTest, SplitsTheOutputIntoBandsOfWholeRows) {
  const Picture input = Gradient(4, 7);
  struct Case {
    ULONG bands;
    std::vector<RECT> want;
  };
  // 7 rows in 3 bands give 2, 2 and the remaining 3 rows; 0 bands gives one band over the whole
  // output.
  const Case cases[] = {
      {3, {{0, 0, 4, 2}, {0, 2, 4, 4}, {0, 4, 4, 7}}},
      {0, {{0, 0, 4, 7}}},
  };
  LONG calls = 0;
  for (const Case& c : cases) {
    // The last argument is the band count these cases vary.
    ASSERT_EQ(mix_->SetOptions(1, 1, 0, c.bands), S_OK);
    ASSERT_EQ(driver().Setup(std::span(&input, 1), DXPF_RGB24), S_OK);
    Picture output;
    ASSERT_EQ(driver().RenderFrame(0.5f, &output), S_OK);
    EXPECT_EQ(output, Mixed(input, nullptr, 0.5f)) << c.bands;
    ASSERT_EQ(WorkCalls(), calls + static_cast<LONG>(c.want.size())) << c.bands;
    for (const RECT& band : c.want) EXPECT_EQ(WorkBounds(calls++), band) << c.bands;
  }
  // More bands than rows: one band a row. An empty output: one call with no area.
  ASSERT_EQ(mix_->SetOptions(1, 1, 0, 10), S_OK);
  const Picture twoRows = Gradient(3, 2), empty = Gradient(0, 0);
  ASSERT_EQ(driver().Setup(std::span(&twoRows, 1), DXPF_ARGB32), S_OK);
  ASSERT_EQ(driver().Execute(), S_OK);
  EXPECT_EQ(WorkCalls(), calls + 2);
  // 10 bands over 2 rows give 2 one-row bands; the second covers row 1.
  EXPECT_EQ(WorkBounds(calls + 1), (RECT{0, 1, 3, 2}));
  ASSERT_EQ(driver().Setup(std::span(&empty, 1), DXPF_ARGB32), S_OK);
  ASSERT_EQ(driver().Execute(), S_OK);
  EXPECT_EQ(WorkCalls(), calls + 3);
  // A 0 × 0 output still gets one work call, with an empty rectangle.
  EXPECT_EQ(WorkBounds(calls + 2), (RECT{0, 0, 0, 0}));
}

TEST_F(TransformDriverTest, TheSameSizeOptionRefusesInputsOfDifferentSizes) {
  const Picture same[] = {Gradient(4, 4, 1), Gradient(4, 4, 2)};
  const Picture different[] = {Gradient(4, 4, 1), Gradient(4, 3, 2)};
  ASSERT_EQ(driver().Setup(same, DXPF_ARGB32), S_OK);
  // The default options refuse inputs of 4 × 4 and 4 × 3.
  EXPECT_EQ(driver().Setup(different, DXPF_ARGB32), E_INVALIDARG);
  // The refused Setup kept the earlier connection.
  Picture output;
  ASSERT_EQ(driver().RenderFrame(0.5f, &output), S_OK);
  EXPECT_EQ(output, Mixed(same[0], &same[1], 0.5f));
  // Without the option the sizes are the transform's business.
  ASSERT_EQ(mix_->SetOptions(2, 1, 0, 1), S_OK);
  EXPECT_EQ(driver().Setup(different, DXPF_ARGB32), S_OK);
}

TEST_F(TransformDriverTest, SetupChecksItsInputsAndOutput) {
  CComPtr<IDXTransform> transform;
  ASSERT_EQ(mix_.QueryInterface(&transform), S_OK);
  // An unconnected transform refuses Execute.
  EXPECT_EQ(transform->Execute(nullptr, nullptr, nullptr), E_UNEXPECTED) << "before any Setup";
  const Picture picture = Gradient(2, 2);
  ComRef<IDXSurface> a, b, c, out;
  for (auto* s : {&a, &b, &c, &out}) ASSERT_EQ(CreateSurface(picture, DXPF_ARGB32, RowPitch::Padded, s->put()), S_OK);
  IUnknown* three[] = {a.get(), b.get(), c.get()};
  IUnknown* optionalMissing[] = {a.get(), nullptr};
  IUnknown* requiredMissing[] = {nullptr, a.get()};
  // The transform object itself does not answer IDXSurface.
  IUnknown* notASurface[] = {mix_};
  IUnknown* outputs[] = {out.get()};
  struct Case {
    const char* what;
    IUnknown* const* inputs;
    ULONG count;
    ULONG outputs;
    DWORD flags;
    HRESULT want;
  };
  // The cases run in order; only the last succeeds, leaving a connected alone to out.
  for (const Case& k : {Case{"too many inputs", three, 3, 1, 0, E_INVALIDARG},
                        Case{"no input", nullptr, 0, 1, 0, E_INVALIDARG},
                        Case{"no output", three, 1, 0, 0, E_INVALIDARG},
                        Case{"flags", three, 1, 1, 1, E_INVALIDARG},
                        Case{"required input missing", requiredMissing, 2, 1, 0, E_INVALIDARG},
                        Case{"not a surface", notASurface, 1, 1, 0, E_NOINTERFACE},
                        Case{"optional input missing", optionalMissing, 2, 1, 0, S_OK}})
    EXPECT_EQ(transform->Setup(k.inputs, k.count, outputs, k.outputs, k.flags), k.want) << k.what;
  // Execute with a missing optional input uses the first alone.
  ASSERT_EQ(transform->Execute(nullptr, nullptr, nullptr), S_OK);
  Picture output;
  ASSERT_EQ(ReadSurface(out.get(), &output), S_OK);
  EXPECT_EQ(output, Mixed(picture, nullptr, 0.0f));
  const DXBNDS clip{};
  // A non-null clip is not supported.
  EXPECT_EQ(transform->Execute(nullptr, &clip, nullptr), E_NOTIMPL);
  // No inputs and no outputs disconnect.
  ASSERT_EQ(transform->Setup(nullptr, 0, nullptr, 0, 0), S_OK);
  EXPECT_EQ(transform->Execute(nullptr, nullptr, nullptr), E_UNEXPECTED);
}

TEST_F(TransformDriverTest, ProgressPutsOutsideZeroToOneAreRefusedAndEveryPutBumpsTheGeneration) {
  // The last good value, 0.5, is the one the bad puts must leave.
  for (float good : {0.0f, 1.0f, 0.5f}) {
    const ULONG before = Generation();
    EXPECT_EQ(driver().PutProgress(good), S_OK);
    EXPECT_EQ(Progress(), good);
    EXPECT_EQ(Generation(), before + 1);
  }
  // NaN and infinity are refused along with values outside 0..1.
  for (float bad : {1.5f, -0.1f, NAN, INFINITY}) {
    const ULONG before = Generation();
    EXPECT_EQ(driver().PutProgress(bad), E_INVALIDARG) << bad;
    EXPECT_EQ(Progress(), 0.5f);
    EXPECT_EQ(Generation(), before);
  }
  // By name through IDispatch, the same check.
  EXPECT_EQ(driver().PutProperty(u"Progress", CComVariant(1.5)), E_INVALIDARG);
  // Names are matched without regard to case.
  EXPECT_EQ(driver().PutProperty(u"progress", CComVariant(0.25)), S_OK);
  EXPECT_EQ(Progress(), 0.25f);

  // A class's own direct write: no check, no generation change, and the next frame uses it.
  const Picture input = Gradient(3, 3);
  ASSERT_EQ(driver().Setup(std::span(&input, 1), DXPF_ARGB32), S_OK);
  const ULONG before = Generation();
  // The bypass stores 1.5, and the next Execute mixes past the negative, clamped per channel by
  // Mixed.
  ASSERT_EQ(driver().PutProperty(u"RawProgress", CComVariant(1.5f)), S_OK);
  EXPECT_EQ(Progress(), 1.5f);
  EXPECT_EQ(Generation(), before);
  ASSERT_EQ(driver().Execute(), S_OK);
  Picture output;
  ASSERT_EQ(driver().ReadOutput(&output), S_OK);
  EXPECT_EQ(output, Mixed(input, nullptr, 1.5f));
}

// The effect's defaults, followed by the range check on Duration.
TEST_F(TransformDriverTest, TheOtherEffectValues) {
  LONG capabilities = -1;
  float step = -1, duration = -1;
  EXPECT_EQ(mix_->get_Capabilities(&capabilities), S_OK);
  EXPECT_EQ(capabilities, 0);
  EXPECT_EQ(mix_->get_StepResolution(&step), S_OK);
  EXPECT_EQ(step, 0.0f);
  EXPECT_EQ(mix_->get_Duration(&duration), S_OK);
  EXPECT_EQ(duration, 1.0f);
  EXPECT_EQ(driver().PutProperty(u"Duration", CComVariant(2.5)), S_OK);
  // Zero and infinity are refused and leave the 2.5 put through IDispatch.
  EXPECT_EQ(mix_->put_Duration(0.0f), E_INVALIDARG);
  EXPECT_EQ(mix_->put_Duration(INFINITY), E_INVALIDARG);
  EXPECT_EQ(mix_->get_Duration(&duration), S_OK);
  EXPECT_EQ(duration, 2.5f);
  EXPECT_EQ(mix_->get_Progress(nullptr), E_POINTER);
}

TEST_F(TransformDriverTest, PutsPropertiesByNameFromEveryVariantTypeTheSetterHolds) {
  struct Case {
    const char16_t* name;
    CComVariant value;
    HRESULT want;
  };
  // The cases run in order on one transform, so the final getters show the last accepted put per
  // property.
  const Case cases[] = {
      {u"Mode", CComVariant(LONG{7}), S_OK},   {u"Mode", CComVariant(2.5), S_OK},  // rounds to even: 2
      {u"Gain", CComVariant(0.5f), S_OK},      {u"gain", CComVariant(LONG{3}), S_OK},
      {u"Offset", CComVariant(u"1.25"), S_OK}, {u"Label", CComVariant(u"ripple"), S_OK},
      {u"Label", CComVariant(LONG{42}), S_OK}, {u"Gain", CComVariant(u"loud"), DISP_E_TYPEMISMATCH},
      {u"Volume", CComVariant(1.0), DISP_E_UNKNOWNNAME},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(driver().PutProperty(cases[i].name, cases[i].value), cases[i].want) << "case " << i;
  LONG mode = 0;
  float gain = 0;
  double offset = 0;
  CComBSTR label;
  ASSERT_EQ(mix_->get_Mode(&mode), S_OK);
  ASSERT_EQ(mix_->get_Gain(&gain), S_OK);
  ASSERT_EQ(mix_->get_Offset(&offset), S_OK);
  ASSERT_EQ(mix_->get_Label(&label), S_OK);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(gain, 3.0f);
  EXPECT_EQ(offset, 1.25);
  // A LONG put into the string property is converted to text.
  EXPECT_EQ(label, u"42");
}

// A property setter's values, added as the system's writers add them.
class SetterBuilder {
 public:
  // The builder stops the test through EXPECT_EQ when the setter cannot be created.
  SetterBuilder() { EXPECT_EQ(setter_.CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER), S_OK); }
  SetterBuilder& Add(const char16_t* name, std::initializer_list<std::pair<REFERENCE_TIME, CComVariant>> values,
                     DWORD interp = DEXTERF_JUMP) {
    std::vector<DEXTER_VALUE> list;
    for (const auto& [time, value] : values) {
      DEXTER_VALUE v{};
      v.v = value;  // AddProp copies; the builder keeps ownership
      v.rt = time;
      // Each property's first value always jumps; interp applies to the values after it.
      v.dwInterp = list.empty() ? DEXTERF_JUMP : interp;
      list.push_back(v);
    }
    CComBSTR text(name);
    // The name's BSTR lives until AddProp returns.
    EXPECT_EQ(setter_->AddProp(DEXTER_PARAM{text, 0, static_cast<LONG>(list.size())}, list.data()), S_OK);
    return *this;
  }
  IPropertySetter* get() const { return setter_; }

 private:
  CComPtr<IPropertySetter> setter_;
};

TEST_F(TransformDriverTest, AppliesAPropertySettersValuesAtAGivenTime) {
  SetterBuilder setter;
  // Gain has values at 1 s and 3 s, Mode and Label switch at 2 s, and Progress runs from 0 to 1
  // over 4 s.
  setter.Add(u"Gain", {{kSecond, CComVariant(1.0f)}, {3 * kSecond, CComVariant(3.0f)}}, DEXTERF_INTERPOLATE)
      .Add(u"Mode", {{0, CComVariant(LONG{1})}, {2 * kSecond, CComVariant(LONG{5})}})
      .Add(u"Label", {{0, CComVariant(u"before")}, {2 * kSecond, CComVariant(u"after")}}, DEXTERF_INTERPOLATE)
      .Add(u"Progress", {{0, CComVariant(0.0)}, {4 * kSecond, CComVariant(1.0)}}, DEXTERF_INTERPOLATE);
  // Before 1 s Gain has no value, so this earlier put must survive the time-0 case.
  ASSERT_EQ(mix_->put_Gain(-1.0f), S_OK);
  struct Case {
    REFERENCE_TIME time;
    float gain;
    LONG mode;
    const char16_t* label;
    float progress;
  };
  // At 2 s Gain is 1 + 2 × ½ = 2 and Progress is 2/4 = 0.5; at 2.5 s they are 2.5 and 0.625. At 10
  // s, past the last values, they are 3 and 1.
  for (const Case& c : {Case{0, -1.0f, 1, u"before", 0.0f}, Case{2 * kSecond, 2.0f, 5, u"after", 0.5f},
                        Case{5 * kSecond / 2, 2.5f, 5, u"after", 0.625f},
                        Case{10 * kSecond, 3.0f, 5, u"after", 1.0f}}) {
    ASSERT_EQ(driver().ApplyProperties(setter.get(), c.time), S_OK) << c.time;
    float gain = 0, progress = 0;
    LONG mode = 0;
    CComBSTR label;
    ASSERT_EQ(mix_->get_Gain(&gain), S_OK);
    ASSERT_EQ(mix_->get_Mode(&mode), S_OK);
    ASSERT_EQ(mix_->get_Label(&label), S_OK);
    ASSERT_EQ(mix_->get_Progress(&progress), S_OK);
    EXPECT_EQ(gain, c.gain) << c.time;
    EXPECT_EQ(mode, c.mode) << c.time;
    EXPECT_EQ(label, c.label) << c.time;
    EXPECT_EQ(progress, c.progress) << c.time;
  }
}

TEST_F(TransformDriverTest, AFailedPutInASetterLeavesTheOthersApplied) {
  SetterBuilder setter;
  // The first put is out of range and the second has an unknown name; only the third can succeed.
  setter.Add(u"Progress", {{0, CComVariant(1.5)}})
      .Add(u"Unknown", {{0, CComVariant(1.0)}})
      .Add(u"Gain", {{0, CComVariant(4.0f)}});
  // E_INVALIDARG from the first property is returned although the unknown name failed too.
  EXPECT_EQ(driver().ApplyProperties(setter.get(), 0), E_INVALIDARG);
  float gain = 0;
  ASSERT_EQ(mix_->get_Gain(&gain), S_OK);
  EXPECT_EQ(gain, 4.0f);
  // The refused progress left the default of 0.
  EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(TransformDriverTest, AnswersTheBaseInterfacesWithOneIdentity) {
  CComPtr<IUnknown> identity;
  ASSERT_EQ(mix_.QueryInterface(&identity), S_OK);
  // Every interface must lead to one IUnknown identity.
  const IID answered[] = {IID_IMixTransform, IID_IDXEffect,   IID_IDispatch,      IID_IMarshal,   IID_IDXTransform,
                          IID_IDXBaseObject, IID_IDXSurfacePick, IID_IObjectWithSite, IID_IObjectSafety};
  for (const IID& iid : answered) {
    CComPtr<IUnknown> reached;
    ASSERT_EQ(mix_->QueryInterface(iid, reinterpret_cast<void**>(&reached)), S_OK) << GuidToString(iid);
    EXPECT_TRUE(reached.IsEqualObject(identity)) << GuidToString(iid);
  }
  // What nothing calls is not offered.
  CComPtr<IDXTransform> transform;
  CComPtr<IObjectWithSite> site;
  ASSERT_EQ(mix_.QueryInterface(&transform), S_OK);
  ASSERT_EQ(mix_.QueryInterface(&site), S_OK);
  EXPECT_EQ(transform->SetQuality(0.5f), E_NOTIMPL);
  // Both interfaces are answered but these calls are not implemented.
  EXPECT_EQ(site->SetSite(identity), E_NOTIMPL);
}

// An object that aggregates a transform, as an editing service's object may.
class Outer final : public IUnknown {
 public:
  ~Outer() {
    if (inner_) inner_->Release();
  }
  // This object is passed as the outer unknown, and IID_IUnknown is requested, which aggregation
  // requires.
  HRESULT Aggregate() {
    return CoCreateInstance(CLSID_MixTransform, this, CLSCTX_INPROC_SERVER, IID_IUnknown,
                            reinterpret_cast<void**>(&inner_));
  }
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    // Every other interface is delegated to the inner object.
    if (riid != IID_IUnknown) return inner_->QueryInterface(riid, ppv);
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  // The object is a stack variable, so its count only tracks references and never deletes it.
  STDMETHODIMP_(ULONG) Release() override { return --refs_; }  // lives on the stack

 private:
  IUnknown* inner_ = nullptr;
  ULONG refs_ = 1;
};

TEST_F(TransformDriverTest, WorksAsTheInnerObjectOfAnAggregate) {
  Outer outer;
  ASSERT_EQ(outer.Aggregate(), S_OK);
  {
    CComPtr<IDXTransform> transform;
    ASSERT_EQ(outer.QueryInterface(IID_PPV_ARGS(&transform)), S_OK);
    CComPtr<IUnknown> identity;
    ASSERT_EQ(transform.QueryInterface(&identity), S_OK);
    // The inner object hands back the outer unknown as its identity.
    EXPECT_EQ(identity.p, &outer);
    TransformDriver aggregated(&outer);
    const Picture input = Gradient(2, 3);
    ASSERT_EQ(aggregated.Setup(std::span(&input, 1), DXPF_PMARGB32), S_OK);
    Picture output;
    ASSERT_EQ(aggregated.RenderFrame(0.5f, &output), S_OK);
    EXPECT_EQ(output, Mixed(input, nullptr, 0.5f));
  }
}

TEST_F(TransformDriverTest, FailuresOfTheCallsATransformDependsOn) {
  const Picture input = Gradient(3, 2);
  ASSERT_EQ(driver().Setup(std::span(&input, 1), DXPF_RGB24), S_OK);
  // A lock refused to the work procedure fails the frame and leaves no lock behind.
  fault::FailNext("IDXSurface::LockSurface", E_OUTOFMEMORY, "DXLOCKF_READWRITE");
  // The rule hits the read-write lock the work procedure takes on the output, so Execute fails.
  EXPECT_EQ(driver().Execute(), E_OUTOFMEMORY);
  Picture output;
  // The next frame works, which shows no lock was left behind.
  ASSERT_EQ(driver().RenderFrame(1.0f, &output), S_OK);
  EXPECT_EQ(output, Mixed(input, nullptr, 1.0f));

  // Sizes are read at Setup (same-size option) and at Execute.
  const Picture two[] = {input, input};
  fault::FailNext("IDXSurface::GetBounds", E_ACCESSDENIED);
  // With two inputs, the same-size check reads bounds during Setup. This refusal keeps the earlier
  // RGB24 connection for the Execute below.
  EXPECT_EQ(driver().Setup(two, DXPF_ARGB32), E_ACCESSDENIED);
  fault::FailNext("IDXSurface::GetBounds", E_ACCESSDENIED);
  EXPECT_EQ(driver().Execute(), E_ACCESSDENIED);
  // An input that will not answer IDXSurface.
  fault::FailNext("QueryInterface", E_NOINTERFACE, GuidToString(IID_IDXSurface));
  // The fault is narrowed to requests for IDXSurface, which the transform makes on each input.
  EXPECT_EQ(driver().Setup(std::span(&input, 1), DXPF_ARGB32), E_NOINTERFACE);

  // Without its free-threaded marshaler a transform is not created.
  fault::FailNext("CoCreateFreeThreadedMarshaler", E_OUTOFMEMORY);
  CComPtr<IMixTransform> second;
  EXPECT_EQ(second.CoCreateInstance(CLSID_MixTransform, nullptr, CLSCTX_INPROC_SERVER), E_OUTOFMEMORY);
  EXPECT_FALSE(second);
}

TEST_F(TransformDriverTest, TheDriverAsksForEachInterfaceItNeeds) {
  CComPtr<IPropertySetter> notATransform;
  ASSERT_EQ(notATransform.CoCreateInstance(CLSID_PropertySetter, nullptr, CLSCTX_INPROC_SERVER), S_OK);
  // A property setter answers none of the transform interfaces, so each call fails at its own
  // query.
  TransformDriver driver(notATransform);
  const Picture input = Gradient(1, 1);
  // The surfaces are made first; the failure comes from asking for IDXTransform.
  EXPECT_EQ(driver.Setup(std::span(&input, 1), DXPF_ARGB32), E_NOINTERFACE);
  EXPECT_EQ(driver.PutProgress(0.5f), E_NOINTERFACE);
  EXPECT_EQ(driver.PutProperty(u"Gain", CComVariant(1.0)), E_NOINTERFACE);
  // No Setup succeeded, so there is no output and the null picture is never touched.
  EXPECT_EQ(driver.ReadOutput(nullptr), E_UNEXPECTED);
  // An empty span is refused before anything is created.
  EXPECT_EQ(driver.Setup(std::span<const Picture>(), DXPF_ARGB32), E_INVALIDARG);
}

}  // namespace
}  // namespace platform::dxtrans
