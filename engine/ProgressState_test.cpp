// The progress state's storing rule and its cancel request, on a state of the
// test's own (the module's state behaves the same; the style tests use it).
#include "engine/ProgressState.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "engine/Exceptions.h"

namespace {

TEST(ProgressState, StoresAValueAboveTheStoredOneAsOneMore) {
  struct Case {
    LONG stored, value, want;
  };
  for (auto c : {Case{0, 5, 6}, Case{6, 10, 11}, Case{11, 10, 10}, Case{81, 5, 5}, Case{11, 11, 11},
                 Case{10, 11, 12}}) {
    ProgressState state;
    state.UpdateWithoutCancelTest(1000, 100);
    state.UpdateWithoutCancelTest(c.stored, 100);  // not above: stored as it is
    ASSERT_EQ(state.Read().progress, c.stored);
    state.Update(c.value, 50);
    EXPECT_EQ(state.Read().progress, c.want) << c.value << " after " << c.stored;
    EXPECT_EQ(state.Read().total, 50);
  }
}

TEST(ProgressState, StartsAtZeroOfAHundred) {
  ProgressState state;
  EXPECT_EQ(state.Read().progress, 0);
  EXPECT_EQ(state.Read().total, 100);
}

TEST(ProgressState, ACheckpointConsumesTheCancelRequestAfterStoring) {
  ProgressState state;
  state.RequestCancel();
  try {
    state.Update(5, 100);
    FAIL() << "no cancel";
  } catch (const CancelException& e) {
    EXPECT_STREQ(e.what(), "Cancel request");
  }
  EXPECT_EQ(state.Read().progress, 6) << "the value is stored before the test";
  EXPECT_NO_THROW(state.Update(10, 100)) << "the request was consumed";
}

TEST(ProgressState, OnlyTheOperationsWithACancelTestStop) {
  ProgressState state;
  state.RequestCancel();
  EXPECT_NO_THROW(state.UpdateWithoutCancelTest(30, 100));
  EXPECT_EQ(state.Read().progress, 31);
  EXPECT_THROW(state.TestCancel(), CancelException);
  EXPECT_NO_THROW(state.TestCancel());
}

TEST(ProgressState, AThrowingCheckpointLeavesTheStateFreeForOtherThreads) {
  ProgressState state;
  state.RequestCancel();
  EXPECT_THROW(state.Update(5, 100), CancelException);
  // A lock kept by the throw would block the other thread for good.
  auto reading = std::async(std::launch::async, [&] { return state.Read(); });
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(reading.get().progress, 6);
}

TEST(ProgressState, ACancelFromAnotherThreadReachesTheNextCheckpoint) {
  ProgressState state;
  std::async(std::launch::async, [&] { state.RequestCancel(); }).wait();
  EXPECT_THROW(state.TestCancel(), CancelException);
}

}  // namespace
