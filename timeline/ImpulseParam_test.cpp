/*
 * Checks an impulse's defaults and that Clone keeps both its values and its dynamic type, also for
 * a derived style impulse.
 */
#include "timeline/ImpulseParam.h"

#include <gtest/gtest.h>

namespace destl {
namespace {

// A style's own impulse, as the flash effect will be.
class NamedImpulse : public ImpulseParam {
 public:
  // Renamed so a clone of it can be told apart from a plain impulse by its name as well as by its
  // type.
  NamedImpulse() { SetName("NAMED"); }
  std::unique_ptr<EffectParam> Clone() const override { return std::make_unique<NamedImpulse>(*this); }
};

TEST(ImpulseParam, StartsAsAStrongFifthOfASecondThatWritesNothing) {
  ImpulseParam impulse;
  EXPECT_EQ(impulse.GetAmount(), 100.0);
  EXPECT_EQ(impulse.GetLength(), 0.2f);
  EXPECT_EQ(impulse.GetName(), "NONE");
  EXPECT_EQ(impulse.GetCLSID().Length(), 0u);
  EXPECT_FALSE(impulse.IsTransition());
  // The base impulse writes nothing: Apply on it answers E_NOTIMPL even with null arguments.
  EXPECT_EQ(impulse.Apply(nullptr, nullptr, false), E_NOTIMPL);
}

TEST(ImpulseParam, CopiesKeepTheValuesAndTheDynamicType) {
  ImpulseParam impulse;
  impulse.SetAmount(3.5);
  impulse.SetLength(0.75f);
  const std::unique_ptr<EffectParam> copy = impulse.Clone();
  const auto* copied = dynamic_cast<const ImpulseParam*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetAmount(), 3.5);
  EXPECT_EQ(copied->GetLength(), 0.75f);

  impulse.SetLength(1.0f);
  // Changing the original after Clone must leave the copy as it was.
  EXPECT_EQ(copied->GetLength(), 0.75f) << "a copy, not a view";

  NamedImpulse named;
  named.SetLength(0.4f);
  const std::unique_ptr<EffectParam> namedCopy = named.Clone();
  ASSERT_NE(dynamic_cast<const NamedImpulse*>(namedCopy.get()), nullptr);
  EXPECT_EQ(namedCopy->GetName(), "NAMED");
  // The derived clone still answers the impulse getters, so its length of 0.4 survives the copy.
  EXPECT_EQ(dynamic_cast<const ImpulseParam&>(*namedCopy).GetLength(), 0.4f) << "read through the base";
}

}  // namespace
}  // namespace destl
