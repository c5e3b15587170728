/*
 * Tests the helpers against a private registry and fake dispatch classes, injecting faults into
 * COM calls to reach the failure paths. ComTest initialises COM for each test, and
 * AddTimelineEffectTest uses the writer fixture to read back the written track. Cases run from
 * tables, with SCOPED_TRACE naming each one. Faults are reset after every case so they cannot
 * reach the next.
 */
#include "timeline/ComHelpers.h"

#include <gtest/gtest.h>
#include <link.h>

#include <string>

#include "platform/com/testing/ClassesRootWriter.h"
#include "platform/com/testing/FakeDispatchClass.h"
#include "platform/registry/testing/PrivateRegistry.h"
#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"
#include "timeline/testing/WriterFixture.h"

namespace {

using destl::clsids::kGPUDrivenEffects;
using destl::outside::TextRenderer;
using platform::com::testing::FakeDispatchClass;

constexpr CLSID kProgIdClass = platform::Guid("{5D0C62A4-6F0E-4B61-9A0B-1C2D3E4F5061}");

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }

  testing_support::PrivateRegistry registry_;
  platform::fault::Scope faults_;
};

// A ProgID of exactly `length` characters.
std::string ProgId(std::size_t length) {
  // The prefix has 12 characters; resize pads with 'x' up to `length`.
  std::string name = "Zoral.Probe.";
  name.resize(length, 'x');
  return name;
}

TEST_F(ComTest, StringToCLSIDReadsClassIdsAndRegisteredProgIdsShorterThanItsBuffer) {
  // All three lengths are registered, so a GUID_NULL for 50 or 80 characters comes from the length
  // rule, not from a missing registration.
  for (std::size_t length : {49u, 50u, 80u})
    testing_support::SetClassesRootDefault(ProgId(length) + "\\CLSID", platform::GuidToString(kProgIdClass));
  testing_support::SetClassesRootDefault("Zoral.Probe\\CLSID", platform::GuidToString(kProgIdClass));
  struct Case {
    const char* name;
    std::string text;
    CLSID want;
  };
  // 49 characters plus the terminator fill the 50-unit buffer exactly; 50 leave no room for it.
  const Case cases[] = {
      {"all zeros", "{00000000-0000-0000-0000-000000000000}", GUID_NULL},
      {"mixed case", "{aa478751-468A-41ab-9D97-263b6580fe8c}", destl::outside::ImageEffect::kClsid},
      {"a registered ProgID", "Zoral.Probe", kProgIdClass},
      {"49 characters", ProgId(49), kProgIdClass},
      {"50 characters", ProgId(50), GUID_NULL},
      {"80 characters", ProgId(80), GUID_NULL},
      {"no class id", "{not a class id}", GUID_NULL},
      {"an unknown ProgID", "Zoral.Nothing", GUID_NULL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StringToCLSID(c.text.c_str()), c.want);
  }
  // A null text short-cuts before any conversion.
  EXPECT_EQ(StringToCLSID(nullptr), GUID_NULL);
}

TEST_F(ComTest, CLSIDToStringHasOneBufferThatEachCallOverwrites) {
  const char* picture = CLSIDToString(destl::outside::PictureRenderer::kClsid);
  EXPECT_STREQ(picture, "{986644D1-6A97-4C23-8BA7-CD67B11463E1}");
  const char* text = CLSIDToString(TextRenderer::kClsid);
  // The same pointer: the second call overwrote the first text, which now reads through `picture`.
  EXPECT_EQ(picture, text);
  EXPECT_STREQ(picture, "{AA478771-468A-41AB-9D97-263B6580FE8C}");

  // With its allocation failing, StringFromCLSID fails, and the cleared buffer shows "" rather
  // than the previous text.
  platform::fault::FailNext("CoTaskMemAlloc", 0);  // StringFromCLSID cannot hand out its text
  EXPECT_STREQ(CLSIDToString(TextRenderer::kClsid), "");
}

int LoadedObjects() {
  int count = 0;
  // The callback counts each loaded object and returns 0 so the iteration goes on.
  dl_iterate_phdr([](dl_phdr_info*, size_t, void* n) { return ++*static_cast<int*>(n), 0; }, &count);
  return count;
}

TEST_F(ComTest, IsCreatableCreatesOneInstanceAndReleasesIt) {
  {
    FakeDispatchClass gpuEffects(kGPUDrivenEffects);
    EXPECT_TRUE(IsCreatable(kGPUDrivenEffects));
    EXPECT_EQ(gpuEffects.Creations(), 1);
    // A creation with none alive shows that the probe released its instance.
    EXPECT_EQ(gpuEffects.Alive(), 0);

    platform::fault::FailNext("CoCreateInstance", E_OUTOFMEMORY, platform::GuidToString(kGPUDrivenEffects));
    EXPECT_FALSE(IsCreatable(kGPUDrivenEffects));
    // Creation succeeds here, but asking for IDispatch fails, and that also answers false without
    // leaking.
    platform::fault::FailNext("QueryInterface", E_NOINTERFACE, platform::GuidToString(IID_IDispatch));
    EXPECT_FALSE(IsCreatable(kGPUDrivenEffects));
    EXPECT_EQ(gpuEffects.Alive(), 0);
  }
  // A first registry lookup may load the text converters; a class that is not
  // registered loads nothing beyond that.
  EXPECT_FALSE(IsCreatable(destl::clsids::kGPUDrivenTransitions));
  const int loaded = LoadedObjects();
  // The fake class left with its scope, so this id is no longer registered.
  EXPECT_FALSE(IsCreatable(kGPUDrivenEffects)) << "not registered";
  EXPECT_EQ(LoadedObjects(), loaded);
}

TEST_F(ComTest, HasDispatchMemberAsksASecondInstanceForTheName) {
  struct Case {
    const char* name;
    bool registered;
    std::vector<std::u16string> members;
    const char* fault;
    int skip;  // calls of the faulted name that succeed first
    bool want;
    int wantCreations;
  };
  const Case cases[] = {
      {"a text renderer with the member", true, {u"TextString", u"AutoResize"}, nullptr, 0, true, 2},
      {"names compare without case", true, {u"autoresize"}, nullptr, 0, true, 2},
      {"a text renderer without it", true, {u"TextString"}, nullptr, 0, false, 2},
      {"a failing name lookup", true, {u"AutoResize"}, "IDispatch::GetIDsOfNames", 0, false, 2},
      {"a failing second creation", true, {u"AutoResize"}, "CoCreateInstance", 1, false, 1},
      {"no text renderer", false, {}, nullptr, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<FakeDispatchClass> renderer;
    if (c.registered) renderer.emplace(TextRenderer::kClsid, c.members);
    if (c.fault) platform::fault::Inject({.call = c.fault, .code = E_FAIL, .skip = c.skip, .count = 1, .subject = {}});
    // The name is the function's to free, on every path.
    EXPECT_EQ(HasDispatchMember(TextRenderer::kClsid, SysAllocString(u"AutoResize")), c.want);
    // Reset before the next case, in case the fault was never reached.
    platform::fault::Reset();
    // The unregistered case has no fake class to count.
    if (!renderer) continue;
    EXPECT_EQ(renderer->Creations(), c.wantCreations);
    EXPECT_EQ(renderer->Alive(), 0);
  }
}

class AddTimelineEffectTest : public destl::testing::WriterFixture {};

TEST_F(AddTimelineEffectTest, AppendsANodeOfTheClassAfterTheTargetsEffects) {
  auto track = VideoTrack(320, 240);
  ASSERT_EQ(AddTimelineEffect(timeline.get(), track, 0, 1, kGPUDrivenEffects), S_OK);
  CComPtr<IAMTimelineObj> node;
  // The second effect, over 1.5 to 3.25 s, is appended after the first.
  ASSERT_EQ(AddTimelineEffect(timeline.get(), track, 1.5, 3.25, TextRenderer::kClsid, &node), S_OK);
  ASSERT_NE(node, nullptr);

  const auto effects = WrittenTrack().effects;
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].subObject, kGPUDrivenEffects);
  EXPECT_EQ(effects[1].type, TIMELINE_MAJOR_TYPE_EFFECT);
  EXPECT_EQ(effects[1].subObject, TextRenderer::kClsid);
  // Times are in 100 ns units: 1.5 s is 15,000,000 and 3.25 s is 32,500,000.
  EXPECT_EQ(effects[1].start, 15'000'000);
  EXPECT_EQ(effects[1].stop, 32'500'000);
  EXPECT_EQ(platform::des::ReadNode(node).start, 15'000'000) << "the node handed out is the one inserted";
}

TEST_F(AddTimelineEffectTest, AFailingStepLeavesNoNode) {
  auto track = VideoTrack(320, 240);
  struct Case {
    const char* call;
    std::string subject;
  };
  const Case cases[] = {
      {"IAMTimeline::CreateEmptyNode", "EFFECT"},
      {"IAMTimelineObj::SetSubObjectGUID", ""},
      {"IAMTimelineObj::SetStartStop2", ""},
      {"QueryInterface", platform::GuidToString(IID_IAMTimelineEffectable)},
      {"IAMTimelineEffectable::EffectInsBefore", ""},
  };
  // Each case gets its own code, increased before use (the first is 0x80041101), so the result
  // must be exactly the failing step's.
  HRESULT code = MakeHr(0x80041100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    platform::fault::FailNext(c.call, ++code, c.subject);
    CComPtr<IAMTimelineObj> node;
    EXPECT_EQ(AddTimelineEffect(timeline.get(), track, 0, 1, kGPUDrivenEffects, &node), code);
    EXPECT_EQ(node, nullptr);
    platform::fault::Reset();
  }
  // No failing step left a node on the track.
  EXPECT_TRUE(WrittenTrack().effects.empty());
  // The test expects a null target to fail with E_POINTER at the query step, after the node is
  // made.
  EXPECT_EQ(AddTimelineEffect(timeline.get(), nullptr, 0, 1, kGPUDrivenEffects), E_POINTER) << "no target";
  // The test expects SetStartStop2 to refuse a stop before start with E_INVALIDARG, leaving
  // nothing on the track.
  EXPECT_EQ(AddTimelineEffect(timeline.get(), track, 2, 1, kGPUDrivenEffects), E_INVALIDARG) << "stop before start";
  EXPECT_TRUE(WrittenTrack().effects.empty());
}

}  // namespace
