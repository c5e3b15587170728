/*
 * Tests critical sections for recursion and exclusion, and for the abort on one never initialised.
 * Also tests the interlocked return values and wraparound, thread ids and Sleep.
 */
#include "platform/win32/sync.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// A critical section initialised and deleted with the test.
class Section {
 public:
  Section() { InitializeCriticalSection(&cs_); }
  ~Section() { DeleteCriticalSection(&cs_); }
  LPCRITICAL_SECTION get() { return &cs_; }

 private:
  CRITICAL_SECTION cs_;
};

// Tries from a fresh thread, joined before returning, so a recursive entry by the owner can't
// count. It leaves again after a successful entry, so the section's entry count is unchanged.
bool OtherThreadCanEnter(LPCRITICAL_SECTION cs) {
  bool entered = false;
  std::thread([&] {
    entered = TryEnterCriticalSection(cs);
    if (entered) LeaveCriticalSection(cs);
  }).join();
  return entered;
}

TEST(CriticalSection, IsRecursiveForItsOwnerAndClosedToOthers) {
  Section section;
  EnterCriticalSection(section.get());
  EXPECT_TRUE(TryEnterCriticalSection(section.get()));
  EXPECT_FALSE(OtherThreadCanEnter(section.get()));
  LeaveCriticalSection(section.get());
  // Entered twice and left once, so still owned.
  EXPECT_FALSE(OtherThreadCanEnter(section.get()));  // still entered once
  LeaveCriticalSection(section.get());
  EXPECT_TRUE(OtherThreadCanEnter(section.get()));
}

TEST(CriticalSection, KeepsThreadsOutOfEachOthersUpdates) {
  Section section;
  // The read and write are separate steps, so an unguarded increment could lose updates: 4 threads
  // × 20000 gives 80000 only under the lock.
  long counter = 0;  // deliberately not atomic
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        EnterCriticalSection(section.get());
        long value = counter;
        counter = value + 1;
        LeaveCriticalSection(section.get());
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
}

TEST(CriticalSectionDeathTest, EnteringOneNeverInitialisedStopsTheProcess) {
  // The "threadsafe" style re-executes the test binary for the child, which suits a process that
  // may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The optional member starts empty, so MutexOf finds no mutex and takes the abort path.
  CRITICAL_SECTION never;
  EXPECT_DEATH(EnterCriticalSection(&never), "not initialised");
}

TEST(Interlocked, ReturnTheValuesWindowsReturns) {
  LONG volatile value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6);
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(InterlockedExchangeAdd(&value, -4), 9);
  EXPECT_EQ(value, 5);
  // Comparand 3 doesn't match 5, so nothing is stored and the value found is returned.
  EXPECT_EQ(InterlockedCompareExchange(&value, 7, 3), 5);  // no match: unchanged
  EXPECT_EQ(value, 5);
  EXPECT_EQ(InterlockedCompareExchange(&value, 7, 5), 5);
  EXPECT_EQ(value, 7);
  value = 0x7FFFFFFF;
  // 0x7FFFFFFF + 1 wraps to the lowest LONG, 0x80000000.
  EXPECT_EQ(InterlockedIncrement(&value), static_cast<LONG>(0x80000000));  // wraps like the 32-bit value it is
}

TEST(Interlocked, CountsFromManyThreadsWithoutLoss) {
  LONG volatile counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        InterlockedIncrement(&counter);
        InterlockedExchangeAdd(&counter, 2);
        InterlockedDecrement(&counter);
      }
    });
  for (auto& t : threads) t.join();
  // Each iteration adds +1, +2 and −1, a net +2, so the total is 4 × 20000 × 2 = 160000.
  EXPECT_EQ(counter, 4 * 20000 * 2);
}

TEST(Threads, IdsAreNonZeroStableAndDistinct) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, mine);
}

TEST(Threads, SleepWaitsAtLeastTheTimeAsked) {
  auto start = std::chrono::steady_clock::now();
  Sleep(20);
  // steady_clock is used so that wall-clock changes can't shorten the measured wait.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  Sleep(0);  // gives way, returns
}

}  // namespace
