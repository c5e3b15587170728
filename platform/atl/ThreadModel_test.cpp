// The threading models' reference counting: the multi-threaded model loses no
// count when many threads count at once.
#include "platform/atl/ThreadModel.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(ThreadModel, MultiThreadedCountsLoseNothingUnderContention) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  LONG count = 1;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&count, t] {
      for (int i = 0; i < kRounds; ++i) {
        // Half the threads add two and take one back, the others only add.
        ATL::CComMultiThreadModel::Increment(&count);
        if (t % 2 == 0) {
          ATL::CComMultiThreadModel::Increment(&count);
          ATL::CComMultiThreadModel::Decrement(&count);
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(count, 1 + kThreads * kRounds);
}

TEST(ThreadModel, BothModelsReturnTheNewCount) {
  LONG single = 0, multi = 0;
  EXPECT_EQ(ATL::CComSingleThreadModel::Increment(&single), 1);
  EXPECT_EQ(ATL::CComSingleThreadModel::Decrement(&single), 0);
  EXPECT_EQ(ATL::CComMultiThreadModel::Increment(&multi), 1);
  EXPECT_EQ(ATL::CComMultiThreadModel::Decrement(&multi), 0);
}

}  // namespace
