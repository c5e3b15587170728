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

// More callers at once than the pool offers its workers jobs from, each with
// nested calls, some of which throw: every caller gets its own items and its
// own exceptions, whether its job was helped or ran on its thread alone.
TEST(ParallelFor, ManyCallersAtOnceWithNestedCallsThatThrow) {
  constexpr int kCallers = 48, kRounds = 20;
  std::vector<std::thread> callers;
  std::atomic<int> failures{0};
  for (int c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> sum{0}, caught{0};
        const int thrower = (c + round) % 6;
        ParallelFor(6, [&](int i) {
          try {
            ParallelFor(5, [&](int j) {
              sum.fetch_add(i * 5 + j);
              if (i == thrower && j == 2) throw std::out_of_range("inner");
            });
          } catch (const std::out_of_range&) {
            caught.fetch_add(1);
          }
        });
        if (sum.load() != 29 * 30 / 2 || caught.load() != 1) failures.fetch_add(1);
      }
    });
  for (auto& t : callers) t.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(ParallelFor, AnExceptionFromANestedCallReachesTheOuterCaller) {
  std::atomic<int> outer{0}, inner{0};
  EXPECT_THROW(ParallelFor(12,
                           [&](int i) {
                             outer.fetch_add(1);
                             ParallelFor(4, [&](int j) {
                               inner.fetch_add(1);
                               if (i == 7 && j == 3) throw std::logic_error("nested");
                             });
                           }),
               std::logic_error);
  EXPECT_EQ(outer.load(), 12);
  EXPECT_EQ(inner.load(), 48);
}

// The caller runs its share at once, then waits long past its polling for
// the workers' slow items, so it sleeps and must be woken by the last of them.
TEST(ParallelFor, ACallerWaitingAsleepIsWokenWhenTheLastItemEnds) {
  const auto caller = std::this_thread::get_id();
  for (int round = 0; round < 5; ++round) {
    std::vector<std::atomic<int>> runs(16);
    ParallelFor(16, [&](int i) {
      const bool own = std::this_thread::get_id() == caller;
      std::this_thread::sleep_for(own ? std::chrono::microseconds(200) : std::chrono::milliseconds(3));
      runs[static_cast<std::size_t>(i)].fetch_add(1);
    });
    for (int i = 0; i < 16; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "item " << i;
  }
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
