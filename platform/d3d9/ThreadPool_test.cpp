#include "platform/d3d9/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace platform::d3d9 {
namespace {

// Each of `count` items run exactly once.
void ExpectEachOnce(int count) {
  std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
  ParallelFor(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
  for (int i = 0; i < count; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "item " << i << " of " << count;
}

TEST(ParallelFor, RunsEveryItemOnceWhetherThePoolIsBusyIdleOrAsleep) {
  for (int count : {0, 1, 2, 3, 7, 8, 9, 64, 1000}) ExpectEachOnce(count);
  // Back to back (idle threads still polling), then after pauses long enough
  // for them to have gone to sleep.
  for (int round = 0; round < 200; ++round) ExpectEachOnce(16);
  for (int round = 0; round < 5; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ExpectEachOnce(33);
  }
}

TEST(ParallelFor, SeveralCallersAndNestedCallsEachGetTheirOwnItems) {
  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int c = 0; c < 4; ++c)
    callers.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        std::atomic<int> sum{0};
        ParallelFor(8, [&](int i) {
          ParallelFor(4, [&](int j) { sum.fetch_add(i * 4 + j); });
        });
        if (sum.load() != 31 * 32 / 2) failures.fetch_add(1);
      }
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(ParallelFor, ThrowsTheFirstExceptionOnceEveryItemHasRun) {
  std::atomic<int> runs{0};
  EXPECT_THROW(ParallelFor(50,
                           [&](int i) {
                             runs.fetch_add(1);
                             if (i % 10 == 3) throw std::runtime_error("item");
                           }),
               std::runtime_error);
  EXPECT_EQ(runs.load(), 50);
  ExpectEachOnce(20);  // the pool works on afterwards
}

#if defined(__SSE2__)
TEST(ParallelFor, EveryItemRunsWithDenormalsKept) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr(saved | 0x8040);  // flush-to-zero and denormals-are-zero on the caller
  std::atomic<int> flushed{0};
  ParallelFor(64, [&](int) {
    if (_mm_getcsr() & 0x8040) flushed.fetch_add(1);
  });
  _mm_setcsr(saved);
  EXPECT_EQ(flushed.load(), 0);
}
#endif

}  // namespace
}  // namespace platform::d3d9
