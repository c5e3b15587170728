/*
 * Tests that ::rand and ::srand follow the Windows generator and that the platform names reach the
 * same single state. Because that state is process-wide, each test seeds before it draws, and
 * Draws always goes through ::rand. Concurrency is checked by comparing the threads' draws,
 * sorted, with one serial run from the same seed. The symbol test asks the dynamic linker which
 * file defines each name, and the first-seed test reruns a disabled test in a child process.
 */
#include "platform/crt/crt.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt/testing/FreshProcess.h"

namespace {

std::vector<int> Draws(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(rand());
  return out;
}

}  // namespace

TEST(CrtRand, OrdinaryCallsGiveTheWindowsSequence) {
  struct Case {
    unsigned seed;
    std::vector<int> draws;
  };
  // Seed 1 traced: 1 x 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41; seed 0 gives 2531011 >>
  // 16 = 38.
  for (const auto& c : {Case{1, {41, 18467, 6334, 26500, 19169}}, Case{12345, {7584, 19164, 25795, 22125, 5828}},
                        Case{0, {38, 7719, 21238}}, Case{0xFFFFFFFFu, {35, 29739, 3374}}}) {
    srand(c.seed);
    EXPECT_EQ(Draws(static_cast<int>(c.draws.size())), c.draws) << c.seed;
  }
  static_assert(ZORAL_RAND_MAX == 32767);
}

TEST(CrtRand, PlatformNamesShareTheOneState) {
  srand(12345);
  EXPECT_EQ(platform::crt::Rand(), 7584);
  EXPECT_EQ(rand(), 19164);
  platform::crt::SeedRand(1);
  EXPECT_EQ(rand(), 41);
}

// Every draw made on several threads at once is one step of the single sequence.
TEST(CrtRand, ThreadsShareOneSequenceWithoutLosingSteps) {
  constexpr int kThreads = 4, kEach = 2000;
  srand(99);
  // One draw more than the threads make: the last is what the next draw must be once all 8000
  // threaded draws are taken, which shows no step was lost or repeated.
  std::vector<int> expected = Draws(kThreads * kEach + 1);
  int following = expected.back();
  expected.pop_back();
  srand(99);
  std::vector<std::vector<int>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&drawn, t] { drawn[t] = Draws(kEach); });
  for (auto& t : threads) t.join();
  std::vector<int> all;
  for (const auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
  EXPECT_EQ(rand(), following);
}

// The symbol every object of the process (modules loaded later included) binds
// ::rand to is the layer's.
TEST(CrtRand, ProcessWideSymbolIsTheLayers) {
  for (const char* name : {"rand", "srand"}) {
    void* symbol = dlsym(RTLD_DEFAULT, name);
    ASSERT_NE(symbol, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(symbol, &info), 0);
    EXPECT_NE(std::string(info.dli_fname).find("libzoralplatform"), std::string::npos) << info.dli_fname;
  }
  auto seed = reinterpret_cast<void (*)(unsigned)>(dlsym(RTLD_DEFAULT, "srand"));
  auto draw = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "rand"));
  seed(1);
  EXPECT_EQ(draw(), 41);
}

// Run in a fresh process by the test below.
TEST(CrtRandProcess, DISABLED_StartsFromSeedOne) { EXPECT_EQ(Draws(3), (std::vector<int>{41, 18467, 6334})); }

TEST(CrtRandProcess, FreshProcessStartsFromSeedOne) {
  EXPECT_EQ(platform::testing::RunTestInFreshProcess("CrtRandProcess.DISABLED_StartsFromSeedOne"), 0);
}
