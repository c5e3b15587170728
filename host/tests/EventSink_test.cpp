/*
 * Fires events into a host's event sink from four threads. It checks that every call is recorded
 * with its sending thread, in send order per sender and with times that never go back. It then
 * checks that a call made after the last release appears among the host monitor's problems.
 */
#include "host/EventSink.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "host/TestHost.h"

namespace {

TEST(EventSink, RecordsEveryFireFromAnyThreadWithItsThread) {
  host::TestHost host;
  host::EventSink& sink = host.MakeEventSink();
  IZRStyleEvent* events = &sink;
  // The test takes its own reference here, so the Release further down is the sink's last one.
  events->AddRef();  // as a style's Advise does

  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  std::vector<std::thread::id> ids(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ids[t] = std::this_thread::get_id();
      for (int i = 0; i < kEach; ++i) events->Fire(t, i);
    });
  }
  for (auto& th : threads) th.join();
  // The threads are already joined; the wait still allows the recording to lag behind Fire by up
  // to one second.
  ASSERT_TRUE(sink.WaitForFired(kThreads * kEach, std::chrono::seconds(1)));

  auto fired = sink.Fired();
  ASSERT_EQ(fired.size(), static_cast<std::size_t>(kThreads * kEach));
  // Per sender: its thread, its values in the order sent, times that never go back.
  std::vector<int> next(kThreads, 0);
  std::vector<std::chrono::steady_clock::time_point> last(kThreads);
  for (const auto& f : fired) {
    ASSERT_GE(f.eventID, 0);
    ASSERT_LT(f.eventID, kThreads);
    EXPECT_EQ(f.thread, ids[f.eventID]);
    // The event ID carries the sender's index and the progress its sequence number, so each record
    // can be traced back to its sender and place.
    EXPECT_EQ(f.progress, next[f.eventID]++);
    EXPECT_GE(f.time, last[f.eventID]);
    last[f.eventID] = f.time;
  }

  events->Release();  // as UnAdvise does
  EXPECT_EQ(host.Monitor().Problems(), std::vector<std::string>{});
  // A call through the sink after that release must be reported, naming the first late call.
  events->Fire(100, 100);
  EXPECT_EQ(host.Monitor().Problems(),
            std::vector<std::string>{"IZRStyleEvent#1: 1 call(s) after its last release, first IZRStyleEvent::Fire"});
}

}  // namespace
