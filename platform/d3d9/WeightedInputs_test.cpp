#include "platform/d3d9/WeightedInputs.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "platform/d3dx9/LaneIsa.h"

namespace platform::d3d9 {
namespace {

// A float of every kind: normal, denormal, both zeros, infinite, NaN, and the
// extremes, with random bits between.
float AnyFloat(std::mt19937& random) {
  constexpr float kinds[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -2.5f,
                             std::numeric_limits<float>::denorm_min(),
                             -1e-40f,
                             std::numeric_limits<float>::min(),
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
  const std::uint32_t pick = random() % 24;
  if (pick < std::size(kinds)) return kinds[pick];
  if (pick < 18) return std::uniform_real_distribution<float>(-4, 4)(random);
  return std::bit_cast<float>(static_cast<std::uint32_t>(random()));
}

// The same bits, or both NaN: which NaN an operation of two NaNs gives
// depends on the order the compiler puts its operands in, and no program's
// bytes show it.
bool SameValue(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

// Pixels of a few triangles, in runs of one triangle and alternating, with
// weights of every kind: each form gives the bits of the straightforward one
// (NaN for NaN) for every number of varyings and instruction set, and leaves
// the varyings beyond that number, and the pixels beyond the block, as they
// were.
TEST(WeightedInputs, EveryFormGivesTheStraightforwardBits) {
  std::mt19937 random(7);
  Corner corners[6];
  for (Corner& c : corners)
    for (float& v : c.vq) v = AnyFloat(random);
  FastTriangle triangles[4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) triangles[i].corner[j] = &corners[(i + 2 * j) % 6];
  constexpr int kPixels = 150;
  std::vector<const FastTriangle*> of(kPixels);
  for (int k = 0; k < kPixels; ++k) of[k] = &triangles[k < 60 ? k / 20 : (k < 100 ? k % 4 : 3 - k / 40 % 2)];
  alignas(16) float weights[4 * kPixels];
  for (float& w : weights) w = AnyFloat(random);
  PixelInput untouched;
  for (auto& t : untouched.TexCoord) t = {AnyFloat(random), 5, 6, 7};

  const platform::hlsl::LaneIsaKept kept;
  for (platform::hlsl::LaneIsa isa : platform::hlsl::AvailableLaneIsas()) {
    ASSERT_TRUE(platform::hlsl::SetLaneIsa(isa));
    for (int varyings = 2; varyings <= kMaxVaryings; ++varyings)
      for (int n : {kPixels, 1, 37}) {
        std::vector<PixelInput> expected(kPixels, untouched), actual(kPixels, untouched);
        WeightedInputsFor(varyings, true)(weights, of.data(), n, expected.data());
        WeightedInputsFor(varyings)(weights, of.data(), n, actual.data());
        for (int k = 0; k < kPixels; ++k)
          for (int j = 0; j < kMaxVaryings; ++j)
            for (int c = 0; c < 4; ++c)
              ASSERT_PRED2(SameValue, (&expected[k].TexCoord[j].x)[c], (&actual[k].TexCoord[j].x)[c])
                  << platform::hlsl::LaneIsaName(isa) << ", " << varyings << " varyings, " << n << " pixels: pixel "
                  << k << ", varying " << j << "." << c;
        for (int j = varyings; j < kMaxVaryings; ++j)
          ASSERT_EQ(std::memcmp(&actual[0].TexCoord[j], &untouched.TexCoord[j], 16), 0) << "varying " << j;
        for (int k = n; k < kPixels; ++k)
          ASSERT_EQ(std::memcmp(&actual[k], &untouched, sizeof untouched), 0) << "pixel " << k << " beyond the block";
        // The straightforward form is the rows' arithmetic.
        const FastTriangle& t = *of[0];
        const float* w = weights;
        const float x = ((w[0] * t.corner[0]->vq[0] + w[1] * t.corner[1]->vq[0]) + w[2] * t.corner[2]->vq[0]) * w[3];
        ASSERT_PRED2(SameValue, x, expected[0].TexCoord[0].x);
      }
  }
}

}  // namespace
}  // namespace platform::d3d9
