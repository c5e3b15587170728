// The interruption of a run in the tool's own process: a signal sent to the
// process reaches the waiting thread, which keeps it and calls the canceller in
// force; a canceller made after it is called at once.
#include "host/tools/make_movie/Interruption.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <future>

namespace {

using make_movie::Interrupted;
using make_movie::Interruption;

TEST(Interruption, TheFirstSignalIsKeptAndCancelsWhatRuns) {
  Interruption interruption;
  EXPECT_EQ(interruption.Signal(), 0);
  EXPECT_NO_THROW(interruption.Check());
  {
    std::promise<void> cancelled;
    const Interruption::CancelScope scope(interruption, [&] { cancelled.set_value(); });
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(cancelled.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
  }
  EXPECT_EQ(interruption.Signal(), SIGTERM);
  try {
    interruption.Check();
    ADD_FAILURE() << "no stop after a signal";
  } catch (const Interrupted& stop) {
    EXPECT_EQ(stop.status(), 143);
    EXPECT_STREQ(stop.what(), "interrupted by SIGTERM");
  }

  int calls = 0;
  { const Interruption::CancelScope late(interruption, [&] { ++calls; }); }
  EXPECT_EQ(calls, 1) << "a canceller made after the signal cancels at once";
  EXPECT_EQ(make_movie::Interrupted(SIGINT).status(), 130);
  EXPECT_EQ(make_movie::Interrupted(SIGHUP).status(), 129);
}

}  // namespace
