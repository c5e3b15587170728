#include "platform/d3d9/Sampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::d3d9 {
namespace {

// Every conversion gives the table's floats, bit for bit, for every byte value
// in every channel, with and without alpha, whatever the row's length (runs of
// four texels and the rest).
TEST(ConvertTexelRow, EveryWayGivesTheTablesFloats) {
  for (int width : {1, 3, 4, 5, 7, 8, 9, 31, 64, 257}) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * 4);
    // Any 256 texels in a row hold every value in every channel.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i / 4 * 3 + i % 4 * 64 + width);
    for (bool hasAlpha : {true, false}) {
      const std::size_t floats = static_cast<std::size_t>(width) * 4;
      std::vector<float> want(floats + 4, -7.0f);
      ConvertTexelRow(bytes.data(), width, hasAlpha, want.data(), TexelConversion::Table);
      for (TexelConversion how : {TexelConversion::Widest, TexelConversion::Sse2}) {
        std::vector<float> got(floats + 4, -7.0f);  // one texel beyond, left alone
        ConvertTexelRow(bytes.data(), width, hasAlpha, got.data(), how);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), (floats + 4) * sizeof(float)), 0)
            << "width " << width << (hasAlpha ? " with" : " without") << " alpha, way " << static_cast<int>(how);
      }
      if (width == 257) {
        // The table itself: byte × (1 / 255), and 1 for a missing alpha.
        EXPECT_EQ(want[0], static_cast<float>(bytes[2]) * (1.0f / 255.0f));
        EXPECT_EQ(want[2], static_cast<float>(bytes[0]) * (1.0f / 255.0f));
        EXPECT_EQ(want[3], hasAlpha ? static_cast<float>(bytes[3]) * (1.0f / 255.0f) : 1.0f);
      }
    }
  }
}

}  // namespace
}  // namespace platform::d3d9
