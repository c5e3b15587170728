/*
 * Checks the base parameter set's defaults, how the preview flag travels from the options down to
 * Apply, and that Clone keeps the subclass.
 */
#include "timeline/EffectParam.h"

#include <gtest/gtest.h>

#include <optional>

namespace destl {
namespace {

// A set that overrides Apply only, as the simple parameter sets do.
class RecordingParam : public EffectParam {
 public:
  // The nonzero transition value makes IsTransition true.
  RecordingParam() {
    SetCLSID(u"{16B280C5-EE70-11D1-9066-00C04FD9189D}");
    SetTransition(1);
    SetName("RECORDING");
  }
  std::unique_ptr<EffectParam> Clone() const override { return std::make_unique<RecordingParam>(*this); }
  HRESULT Apply(IAMTimeline*, IAMTimelineObj*, bool preview) override {
    seenPreview = preview;
    return S_OK;
  }

  // Stays empty unless Apply ran, so the test can tell "not called" from false.
  std::optional<bool> seenPreview;
};

TEST(EffectParam, TheBaseWritesNothing) {
  EffectParam base;
  EXPECT_EQ(base.GetName(), "NONE");
  EXPECT_EQ(base.GetCLSID().Length(), 0u);
  EXPECT_FALSE(base.IsTransition());
  const WriteOptions options{};
  // The base returns E_NOTIMPL without touching the null pointers.
  EXPECT_EQ(base.ApplyWithOptions(nullptr, nullptr, nullptr, &options), E_NOTIMPL);
}

TEST(EffectParam, OptionsReachApplyWithTheLowByteOfPreview) {
  struct Case {
    LONG preview;
    bool seen;
  };
  // Only the low byte of the preview value counts: 0x100 reads as false and 0x1FF as true.
  for (const Case c : {Case{0, false}, Case{1, true}, Case{0x100, false}, Case{0x1FF, true}}) {
    RecordingParam param;
    const WriteOptions options{c.preview, 1};
    EXPECT_EQ(param.ApplyWithOptions(nullptr, nullptr, nullptr, &options), S_OK);
    EXPECT_EQ(param.seenPreview, c.seen) << c.preview;
  }
}

TEST(EffectParam, CloneKeepsTheDynamicType) {
  const RecordingParam original;
  std::unique_ptr<EffectParam> copy = original.Clone();
  // A non-null cast shows that Clone built a RecordingParam, not a bare EffectParam.
  ASSERT_NE(dynamic_cast<RecordingParam*>(copy.get()), nullptr);
  EXPECT_EQ(copy->GetName(), "RECORDING");
  EXPECT_TRUE(copy->IsTransition());
  EXPECT_EQ(copy->GetCLSID(), CComBSTR(u"{16B280C5-EE70-11D1-9066-00C04FD9189D}"));
}

}  // namespace
}  // namespace destl
