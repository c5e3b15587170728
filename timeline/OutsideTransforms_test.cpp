#include "timeline/OutsideTransforms.h"

#include <gtest/gtest.h>

namespace destl::outside {
namespace {

// Parameter sets read 0 as "use the fixed value" and -1 as "send nothing".
static_assert(kCopyright != 0 && kCopyright != -1);

TEST(OutsideTransforms, TheImageEffectTextNamesTheImageEffectClass) {
  GUID parsed{};
  ASSERT_TRUE(platform::ParseGuid(ImageEffect::kClsidText, parsed));
  EXPECT_EQ(parsed, ImageEffect::kClsid);
}

}  // namespace
}  // namespace destl::outside
