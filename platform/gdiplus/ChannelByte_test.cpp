// A channel's byte: the clamped std::lround it stands for, at the rounding
// edges, outside the range, and over a sweep of the range.
#include "platform/gdiplus/ChannelByte.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::gdiplus::ChannelByte;

// The straightforward byte: rounded by the library, then clamped.
Gdiplus::ARGB LroundByte(double v) {
  const long rounded = std::lround(v);
  return static_cast<Gdiplus::ARGB>(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
}

TEST(ChannelByte, IsTheClampedLround) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const double values[] = {0.0,
                           -0.0,
                           0.49999999999999994,  // + 0.5 rounds up to 1 in doubles; lround gives 0
                           0.5,
                           std::nextafter(0.5, 0.0),
                           1.5,
                           2.5,
                           127.49999999999999,
                           254.5,
                           std::nextafter(254.5, 0.0),
                           254.99999999999997,
                           255.0,
                           255.49999999999997,
                           255.5,
                           256.0,
                           1e300,
                           std::nextafter(0x1p63, 0.0),
                           0x1p63,  // lround overflows from here up
                           kInfinity,
                           -0.49999999999999994,
                           -0.5,
                           -0.6,
                           -1e300,
                           std::numeric_limits<double>::denorm_min(),
                           -kInfinity,
                           std::numeric_limits<double>::quiet_NaN()};
  for (double v : values) EXPECT_EQ(ChannelByte(v), LroundByte(v)) << v;
  // Every 1/1024 from below 0 to above 255, and each neighbour of the halves.
  for (int k = -2048; k <= 256 * 1024 + 2048; ++k) {
    const double v = k / 1024.0;
    ASSERT_EQ(ChannelByte(v), LroundByte(v)) << v;
    ASSERT_EQ(ChannelByte(std::nextafter(v, -kInfinity)), LroundByte(std::nextafter(v, -kInfinity))) << v;
    ASSERT_EQ(ChannelByte(std::nextafter(v, kInfinity)), LroundByte(std::nextafter(v, kInfinity))) << v;
  }
}

}  // namespace
