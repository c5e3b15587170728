// The programs' own math (LaneMath.h) and the lane types' operations
// (Lanes.h, LaneVectors.h): close to the C library's correctly rounded
// values over the ranges programs use, with defined results for NaN, the
// infinities, denormals and huge values; and every lane of every width, on
// every instruction set the machine has, bit for bit the one-lane result.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/d3dx9/LaneIsa.h"
#include "platform/d3dx9/hlsl.h"

namespace platform::hlsl {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kDenormMin = std::numeric_limits<float>::denorm_min();

// Units in the last place between `got` and the double `want` rounded to float.
double Ulps(float got, double want) {
  const float w = static_cast<float>(want);
  if (got == w) return 0;
  const double ulp = std::nextafter(std::fabs(w), kInf) - std::fabs(w);
  return std::fabs(static_cast<double>(got) - want) / (ulp > 0 ? ulp : kDenormMin);
}

struct Accuracy {
  const char* name;
  std::function<float(float)> ours;
  std::function<double(double)> exact;
  float low, high;
  double maxUlps;
};

TEST(LaneMath, WithinAFewUlpsOfTheCorrectlyRoundedValue) {
  const Accuracy cases[] = {
      {"sin", [](float x) { return Sin(x); }, [](double x) { return std::sin(x); }, -100.0f, 100.0f, 2},
      {"cos", [](float x) { return Cos(x); }, [](double x) { return std::cos(x); }, -100.0f, 100.0f, 2},
      {"sin far", [](float x) { return Sin(x); }, [](double x) { return std::sin(x); }, -8192.0f, 8192.0f, 2},
      {"exp", [](float x) { return Exp(x); }, [](double x) { return std::exp(x); }, -87.0f, 88.7f, 2},
      {"log", [](float x) { return Log(x); }, [](double x) { return std::log(x); }, 1e-3f, 1e3f, 2},
      {"pow 32", [](float x) { return Pow(x, 32.0f); }, [](double x) { return std::pow(std::fabs(x), 32.0); },
       -1.5f, 1.5f, 32},
      {"pow 0.75", [](float x) { return Pow(x, 0.75f); }, [](double x) { return std::pow(std::fabs(x), 0.75); },
       0.0f, 50.0f, 8},
  };
  for (const Accuracy& c : cases) {
    double worst = 0;
    float at = 0;
    const int samples = 200000;
    for (int i = 0; i <= samples; ++i) {
      const float x = c.low + (c.high - c.low) * static_cast<float>(i) / samples;
      const double e = c.exact(static_cast<double>(x));
      // Near a zero of sin or cos the absolute error is what matters.
      const double u = std::fabs(e) < 1e-4 ? std::fabs(c.ours(x) - e) / 1e-11 : Ulps(c.ours(x), e);
      if (u > worst) worst = u, at = x;
    }
    EXPECT_LE(worst, c.maxUlps) << c.name << " at " << at;
  }
  // Logarithms over the whole range, denormals included.
  for (std::uint32_t bits = 1; bits < 0x7F000000u; bits += 0x1001) {
    const float x = std::bit_cast<float>(bits);
    ASSERT_LE(Ulps(Log(x), std::log(static_cast<double>(x))), 2) << x;
  }
  // Results below the normal range are rounded once.
  for (float x = -103.9f; x < -87.0f; x += 0.01f) {
    const double e = std::exp(static_cast<double>(x));
    EXPECT_LE(std::fabs(Exp(x) - e), 0.5 * kDenormMin + 4 * e * 1.2e-7) << x;
  }
}

TEST(LaneMath, DefinedResultsAtTheEdges) {
  struct Case {
    const char* name;
    float got, want;
  };
  const Case cases[] = {
      {"sin NaN", Sin(kNaN), kNaN},
      {"sin inf", Sin(kInf), kNaN},
      {"sin beyond its range", Sin(8193.0f), kNaN},
      {"cos at its range's end", Cos(-8192.0f), static_cast<float>(std::cos(-8192.0))},
      {"cos -inf", Cos(-kInf), kNaN},
      {"sin 0", Sin(0.0f), 0.0f},
      {"cos 0", Cos(0.0f), 1.0f},
      {"exp NaN", Exp(kNaN), kNaN},
      {"exp inf", Exp(kInf), kInf},
      {"exp -inf", Exp(-kInf), 0.0f},
      {"exp 100", Exp(100.0f), kInf},
      {"exp -200", Exp(-200.0f), 0.0f},
      {"exp 0", Exp(0.0f), 1.0f},
      {"log 0", Log(0.0f), -kInf},
      {"log -1", Log(-1.0f), kNaN},
      {"log inf", Log(kInf), kInf},
      {"log NaN", Log(kNaN), kNaN},
      {"log 1", Log(1.0f), 0.0f},
      {"pow 0^32", Pow(0.0f, 32.0f), 0.0f},
      {"pow (-2)^32", Pow(-2.0f, 32.0f), 4294967296.0f},
      {"pow NaN^32", Pow(kNaN, 32.0f), kNaN},
      {"pow inf^32", Pow(kInf, 32.0f), kInf},
      {"pow 3^0", Pow(3.0f, 0.0f), 1.0f},
      {"pow 2^-2", Pow(2.0f, -2.0f), 0.25f},
      {"pow 0^0.5", Pow(0.0f, 0.5f), 0.0f},
      {"pow 0^-0.5", Pow(0.0f, -0.5f), kInf},
      {"pow 1^0.3", Pow(1.0f, 0.3f), 1.0f},
      {"pow 1e30^40", Pow(1e30f, 40.0f), kInf},
      {"pow NaN^0.5", Pow(kNaN, 0.5f), kNaN},
      {"pow 2^NaN", Pow(2.0f, kNaN), kNaN},
  };
  for (const Case& c : cases) {
    if (std::isnan(c.want))
      EXPECT_TRUE(std::isnan(c.got)) << c.name << ": " << c.got;
    else
      EXPECT_EQ(c.got, c.want) << c.name;
  }
}

// Inputs for the lane comparison: every edge case, denormals, huge and tiny
// values of both signs, and noise over the programs' ranges.
std::vector<float> LaneInputs() {
  std::vector<float> v = {0.0f, -0.0f, kInf, -kInf, kNaN, -kNaN, kDenormMin, -kDenormMin, 1e-39f, -3e-40f,
                          1.17549435e-38f, 1.0f, -1.0f, 0.5f, 2.0f, 1e6f, -1e6f, 8192.0f, 8193.0f, 3e38f, -3e38f,
                          88.72f, 88.73f, -103.97f, -103.98f, 0.785398f, 1.570796f, 3.141593f};
  std::mt19937 random(3);
  std::uniform_real_distribution<float> wide(-200.0f, 200.0f), narrow(-2.0f, 2.0f);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 3000; ++i) v.insert(v.end(), {wide(random), narrow(random), std::bit_cast<float>(bits(random))});
  while (v.size() % 16) v.push_back(narrow(random));
  return v;
}

constexpr int kResults = 14;
using Row = std::array<float, kResults>;

// Every operation the vocabulary has for a lane, on x and y.
template <class F, class Out>
ZORAL_LANE void Results(F x, F y, Out& out) {
  out[0] = Sin(x);
  out[1] = Cos(x);
  out[2] = Exp(x);
  out[3] = Log(x);
  out[4] = Pow(x, 32.0f);
  out[5] = Pow(x, 0.75f);
  out[6] = Sqrt(x);
  out[7] = Abs(x);
  out[8] = Select(x < y, x, y);           // min
  out[9] = Select(x > y, x, y);           // max
  out[10] = Select(x < F(0.0f), F(0.0f), Select(x > F(1.0f), F(1.0f), x));  // saturate
  out[11] = x / y + x * y - (x - y);
  out[12] = lane_math::RoundIntegral(Select(Abs(x) < F(4e6f), x, F(0.0f)));
  out[13] = x + (y - x) * 0.3f;  // lerp
}

template <int W>
ZORAL_LANE void RunWide(const float* x, const float* y, Row* out, int n) {
  for (int i = 0; i < n; i += W) {
    FloatLanes<W> a, b;
    std::array<FloatLanes<W>, kResults> r;
    std::memcpy(&a.v, x + i, sizeof a.v);
    std::memcpy(&b.v, y + i, sizeof b.v);
    Results(a, b, r);
    for (int k = 0; k < kResults; ++k)
      for (int j = 0; j < W; ++j) out[i + j][k] = r[k].v[j];
  }
}
__attribute__((flatten)) void RunPortable(const float* x, const float* y, Row* out, int n) {
  RunWide<4>(x, y, out, n);
}
__attribute__((flatten, target("sse4.2"))) void RunSse4(const float* x, const float* y, Row* out, int n) {
  RunWide<4>(x, y, out, n);
}
__attribute__((flatten, target("avx2"))) void RunAvx2(const float* x, const float* y, Row* out, int n) {
  RunWide<8>(x, y, out, n);
}
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void RunAvx512(const float* x, const float* y,
                                                                                     Row* out, int n) {
  RunWide<16>(x, y, out, n);
}

TEST(LaneMath, EveryLaneOfEveryWidthIsTheOneLaneResult) {
  const std::vector<float> x = LaneInputs();
  std::vector<float> y(x.rbegin(), x.rend());
  std::rotate(y.begin(), y.begin() + 5, y.end());
  const int n = static_cast<int>(x.size());
  std::vector<Row> one(x.size()), wide(x.size());
  for (int i = 0; i < n; ++i) Results(x[i], y[i], one[i]);
  for (LaneIsa isa : AvailableLaneIsas()) {
    switch (isa) {
      case LaneIsa::Portable:
        RunPortable(x.data(), y.data(), wide.data(), n);
        break;
      case LaneIsa::Sse4:
        RunSse4(x.data(), y.data(), wide.data(), n);
        break;
      case LaneIsa::Avx2:
        RunAvx2(x.data(), y.data(), wide.data(), n);
        break;
      case LaneIsa::Avx512:
        RunAvx512(x.data(), y.data(), wide.data(), n);
        break;
      default:
        continue;
    }
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < kResults; ++k)
        // NaN is NaN (its payload is no part of any byte a program writes).
        ASSERT_TRUE(std::bit_cast<std::uint32_t>(wide[i][k]) == std::bit_cast<std::uint32_t>(one[i][k]) ||
                    (std::isnan(wide[i][k]) && std::isnan(one[i][k])))
            << LaneIsaName(isa) << ": operation " << k << " of " << x[i] << ", " << y[i] << " gives " << wide[i][k]
            << " for " << one[i][k];
  }
}

// The target's bytes of colours made W at a time (ColourBytesOf), whose four
// channels are x[i], x[i + 1], x[i + 2], x[i + 3] (wrapping at the end).
template <int W>
ZORAL_LANE void ColourBytesWide(const float* x, int n, std::uint32_t* out) {
  for (int i = 0; i < n; i += W) {
    vec4<FloatLanes<W>> c;
    for (int j = 0; j < W; ++j) {
      c.x.v[j] = x[i + j];
      c.y.v[j] = x[(i + j + 1) % n];
      c.z.v[j] = x[(i + j + 2) % n];
      c.w.v[j] = x[(i + j + 3) % n];
    }
    const IntLanes<W> bytes = ColourBytesOf(c);
    std::memcpy(out + i, &bytes.v, sizeof bytes.v);
  }
}
__attribute__((flatten)) void ColourBytesPortable(const float* x, int n, std::uint32_t* out) {
  ColourBytesWide<4>(x, n, out);
}
__attribute__((flatten, target("sse4.2"))) void ColourBytesSse4(const float* x, int n, std::uint32_t* out) {
  ColourBytesWide<4>(x, n, out);
}
__attribute__((flatten, target("avx2"))) void ColourBytesAvx2(const float* x, int n, std::uint32_t* out) {
  ColourBytesWide<8>(x, n, out);
}
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void ColourBytesAvx512(const float* x, int n,
                                                                                             std::uint32_t* out) {
  ColourBytesWide<16>(x, n, out);
}

// Colours made into bytes in the lanes are ChannelByte of each channel, in
// B, G, R, A order, for the special values and on both sides of every
// rounding boundary (k + 0.5) / 255.
TEST(LaneMath, ColourBytesOfEveryWidthAreChannelBytes) {
  std::vector<float> x = LaneInputs();
  for (int k = 0; k < 256; ++k) {
    const float boundary = (static_cast<float>(k) + 0.5f) / 255.0f;
    x.insert(x.end(), {boundary, std::nextafter(boundary, 0.0f), std::nextafter(boundary, 2.0f)});
  }
  x.insert(x.end(), {std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f)});
  while (x.size() % 16) x.push_back(0.25f);
  const int n = static_cast<int>(x.size());
  std::vector<std::uint32_t> wide(x.size());
  for (LaneIsa isa : AvailableLaneIsas()) {
    switch (isa) {
      case LaneIsa::Portable: ColourBytesPortable(x.data(), n, wide.data()); break;
      case LaneIsa::Sse4: ColourBytesSse4(x.data(), n, wide.data()); break;
      case LaneIsa::Avx2: ColourBytesAvx2(x.data(), n, wide.data()); break;
      case LaneIsa::Avx512: ColourBytesAvx512(x.data(), n, wide.data()); break;
      default: continue;
    }
    for (int i = 0; i < n; ++i) {
      const float r = x[i], g = x[(i + 1) % n], b = x[(i + 2) % n], a = x[(i + 3) % n];
      const std::uint32_t want = d3d9::ChannelByte(b) | std::uint32_t{d3d9::ChannelByte(g)} << 8 |
                                 std::uint32_t{d3d9::ChannelByte(r)} << 16 | std::uint32_t{d3d9::ChannelByte(a)} << 24;
      ASSERT_EQ(wide[i], want) << LaneIsaName(isa) << ": " << r << ", " << g << ", " << b << ", " << a;
      ASSERT_EQ(d3d9::ColourBytes({r, g, b, a}), want) << r << ", " << g << ", " << b << ", " << a;
    }
  }
}

// AllZero of W lanes on its width's set and in the straightforward form:
// out[b] for the lanes at words + b · W.
template <int W>
ZORAL_LANE void AllZeroLanes(const std::int32_t* words, int blocks, bool* fast, bool* plain) {
  for (int b = 0; b < blocks; ++b) {
    IntLanes<W> n;
    std::memcpy(&n.v, words + b * W, sizeof n.v);
    fast[b] = AllZero(n);
    plain[b] = AllZero<W, true>(n);
  }
}
__attribute__((flatten, target("avx2"))) void AllZeroAvx2(const std::int32_t* w, int blocks, bool* f, bool* p) {
  AllZeroLanes<8>(w, blocks, f, p);
}
__attribute__((flatten, target("avx512f,avx512dq,avx512bw,avx512vl"))) void AllZeroAvx512(const std::int32_t* w,
                                                                                         int blocks, bool* f,
                                                                                         bool* p) {
  AllZeroLanes<16>(w, blocks, f, p);
}

// Blocks of no lane set, and of one lane set (to the lowest bit, the sign
// bit, all bits) in each position: each width's test agrees with the lanes
// or-ed together.
TEST(LaneMath, AllZeroOfEveryWidthSeesEveryLaneAndBit) {
  struct Width {
    LaneIsa isa;
    int w;
    void (*run)(const std::int32_t*, int, bool*, bool*);
  };
  const Width widths[] = {{LaneIsa::Avx2, 8, AllZeroAvx2}, {LaneIsa::Avx512, 16, AllZeroAvx512}};
  const auto isas = AvailableLaneIsas();
  for (const Width& width : widths) {
    if (std::find(isas.begin(), isas.end(), width.isa) == isas.end()) continue;
    std::vector<std::int32_t> words(static_cast<std::size_t>(width.w), 0);
    for (std::int32_t bits : {1, std::numeric_limits<std::int32_t>::min(), -1})
      for (int lane = 0; lane < width.w; ++lane) {
        std::vector<std::int32_t> block(static_cast<std::size_t>(width.w), 0);
        block[static_cast<std::size_t>(lane)] = bits;
        words.insert(words.end(), block.begin(), block.end());
      }
    const int blocks = static_cast<int>(words.size()) / width.w;
    const auto fast = std::make_unique<bool[]>(static_cast<std::size_t>(blocks));
    const auto plain = std::make_unique<bool[]>(static_cast<std::size_t>(blocks));
    width.run(words.data(), blocks, fast.get(), plain.get());
    for (int b = 0; b < blocks; ++b) {
      const bool zero = std::all_of(words.begin() + b * width.w, words.begin() + (b + 1) * width.w,
                                    [](std::int32_t x) { return x == 0; });
      EXPECT_EQ(fast[static_cast<std::size_t>(b)], zero) << LaneIsaName(width.isa) << " block " << b;
      EXPECT_EQ(plain[static_cast<std::size_t>(b)], zero) << LaneIsaName(width.isa) << " block " << b;
    }
  }
}

}  // namespace
}  // namespace platform::hlsl
