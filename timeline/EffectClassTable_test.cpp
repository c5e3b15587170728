#include "timeline/EffectClassTable.h"

#include <gtest/gtest.h>

#include <set>

#include "timeline/EffectClsids.h"
#include "timeline/OutsideTransforms.h"

namespace {

using destl::outside::kCopyright;

// Order is compared by the first group of each id only. The set of whole ids catches repeats, and
// a repeated id is printed in the failure.
TEST(EffectClassTable, HoldsEachClassOnceInItsOrderWithEverySwitchOff) {
  // Each row by the first group of its class id.
  const std::vector<std::uint32_t> wantOrder = {0x63D853E0, 0x480C8E9E, 0x640080A7, 0xD28431CA, 0x46754C1C, 0xF0BA00A2,
                                                0xAA478751, 0xC6152B27, 0x7B8AD727, 0x9C5A57C9, 0xAA478761, 0xF87DFE9D,
                                                0x7E002E7C, 0xA931ABFB, 0x986644D1, 0x0E50C9F8, 0xBD5F415C, 0xE678BDEE,
                                                0xAA478771, 0x03D389AE, 0x41BFE477};
  std::vector<std::uint32_t> order;
  std::set<GUID, GuidLess> seen;
  for (const EffectClassRow& row : EffectClassTable()) {
    order.push_back(row.clsid->Data1);
    EXPECT_TRUE(seen.insert(*row.clsid).second) << platform::GuidToString(*row.clsid);
    EXPECT_FALSE(row.progress || row.progressStep || row.duration);
    const bool sendsNothing =
        *row.clsid == destl::outside::PicturePaste::kClsid || *row.clsid == destl::clsids::kTransform41BFE477;
    EXPECT_EQ(row.copyright, sendsNothing ? -1 : kCopyright) << platform::GuidToString(*row.clsid);
  }
  EXPECT_EQ(order, wantOrder);
}

TEST(EffectClassTable, LookupGivesTheRowOrNothingSent) {
  struct Case {
    const char* name;
    CLSID clsid;
    LONG want;
  };
  // The GPU effects id has no row, so its lookup gives kNoRow's -1 with every switch off.
  const Case cases[] = {
      {"text renderer", destl::outside::TextRenderer::kClsid, kCopyright},
      {"GPU effects: no row", destl::clsids::kGPUDrivenEffects, -1},
      {"picture paste", destl::outside::PicturePaste::kClsid, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EffectClassRow row = LookupEffectClass(c.clsid);
    EXPECT_EQ(row.copyright, c.want);
    EXPECT_FALSE(row.progress);
    EXPECT_FALSE(row.progressStep);
    EXPECT_FALSE(row.duration);
  }
}

}  // namespace
