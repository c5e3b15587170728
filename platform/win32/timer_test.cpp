/*
 * Checks the multimedia timer against what its header promises: when and on which thread ticks
 * come, how one-shot and synchronous kills end a timer, which requests are refused, how the time
 * scale shortens new timers, and that timeGetTime advances. Each test passes a Ticks as the user
 * value. Callbacks record into it under its mutex on the timer thread, while the test thread waits
 * on its condition variable and then inspects what was recorded.
 */
#include "platform/win32/timer.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/fault.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What the callbacks of one timer saw. Passed to them as the user value.
struct Ticks {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Clock::time_point> times;
  std::vector<std::thread::id> threads;
  // This is neither TIMERR_NOERROR nor MMSYSERR_INVALPARAM, so a value still at 0xFFFF shows that
  // KillItself never stored a result.
  MMRESULT killResult = 0xFFFF;
  bool finished = false;

  // Records the time and thread of one callback, then wakes every waiting WaitFor.
  void Add() {
    std::lock_guard lock(mutex);
    times.push_back(Clock::now());
    threads.push_back(std::this_thread::get_id());
    changed.notify_all();
  }
  // True once at least `count` callbacks are recorded. False if `timeout` passes first, so a timer
  // that never fires fails the test instead of hanging it.
  bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = 5s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return times.size() >= count; });
  }
  std::size_t Count() {
    std::lock_guard lock(mutex);
    return times.size();
  }
};

Ticks& TicksOf(DWORD_PTR user) { return *reinterpret_cast<Ticks*>(user); }
DWORD_PTR UserOf(Ticks& ticks) { return reinterpret_cast<DWORD_PTR>(&ticks); }

void CALLBACK Record(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) { TicksOf(user).Add(); }

// Announces itself, then takes a while before it is finished.
void CALLBACK RecordSlowly(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto& ticks = TicksOf(user);
  // Recorded before the sleep, so the test's WaitFor(1) returns while this callback is still
  // running.
  ticks.Add();
  std::this_thread::sleep_for(100ms);
  std::lock_guard lock(ticks.mutex);
  ticks.finished = true;
}

void CALLBACK KillItself(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto& ticks = TicksOf(user);
  // This runs on the timer thread, so even with TIME_KILL_SYNCHRONOUS the kill must return rather
  // than wait for itself.
  MMRESULT result = timeKillEvent(id);
  {
    // Stored before Add, so by the time the test's WaitFor(1) returns, killResult is already set.
    std::lock_guard lock(ticks.mutex);
    ticks.killResult = result;
  }
  ticks.Add();
}

constexpr UINT kPeriodicSync = TIME_PERIODIC | TIME_KILL_SYNCHRONOUS;

TEST(MultimediaTimer, PeriodicTicksComeOnTheTimerThreadNoEarlierThanDue) {
  Ticks ticks;
  auto start = Clock::now();
  UINT id = timeSetEvent(30, 10, Record, UserOf(ticks), kPeriodicSync);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(ticks.WaitFor(3));
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  for (std::size_t k = 0; k < 3; ++k) {
    // Tick k must come no earlier than (k + 1) periods after start: 30, 60 and 90 ms for ticks 0,
    // 1 and 2.
    EXPECT_GE(ticks.times[k] - start, 30ms * (k + 1)) << "tick " << k;
    EXPECT_NE(ticks.threads[k], std::this_thread::get_id());
    EXPECT_EQ(ticks.threads[k], ticks.threads[0]);
  }
}

TEST(MultimediaTimer, OneShotRunsOnceAndIsThenGone) {
  Ticks ticks;
  UINT id = timeSetEvent(10, 0, Record, UserOf(ticks), TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(ticks.WaitFor(1));
  std::this_thread::sleep_for(50ms);  // room for a tick that must not come
  EXPECT_EQ(ticks.Count(), 1u);
  // A one-shot timer is gone after its callback, so its id no longer names a timer.
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimer, SynchronousKillWaitsForTheRunningCallback) {
  Ticks ticks;
  UINT id = timeSetEvent(10, 0, RecordSlowly, UserOf(ticks), kPeriodicSync);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(ticks.WaitFor(1));  // a callback is now inside its sleep
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  std::size_t count = ticks.Count();
  {
    std::lock_guard lock(ticks.mutex);
    // RecordSlowly sleeps 100 ms after announcing itself, so a kill that returned before the
    // callback ended would find finished still false.
    EXPECT_TRUE(ticks.finished);
  }
  std::this_thread::sleep_for(50ms);  // several periods: none may start
  EXPECT_EQ(ticks.Count(), count);
}

TEST(MultimediaTimer, KillFromInsideTheCallbackReturnsAndStopsTheTimer) {
  Ticks ticks;
  UINT id = timeSetEvent(10, 0, KillItself, UserOf(ticks), kPeriodicSync);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(ticks.WaitFor(1));
  std::this_thread::sleep_for(50ms);
  // Only the callback's own kill can have stopped the timer. 50 ms is five periods, so a kill
  // without effect would show more ticks.
  EXPECT_EQ(ticks.Count(), 1u);
  std::lock_guard lock(ticks.mutex);
  EXPECT_EQ(ticks.killResult, TIMERR_NOERROR);
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST(MultimediaTimer, RefusesUnknownIdsAndBadRequests) {
  platform::fault::Scope faults;
  EXPECT_EQ(timeKillEvent(0), MMSYSERR_INVALPARAM);
  EXPECT_EQ(timeKillEvent(0xBADBAD), MMSYSERR_INVALPARAM);
  Ticks ticks;
  // Each request below must be refused with id 0: a zero delay, a null callback, an unknown flag,
  // and one failed by an injected fault.
  EXPECT_EQ(timeSetEvent(0, 0, Record, UserOf(ticks), TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, nullptr, UserOf(ticks), TIME_PERIODIC), 0u);
  EXPECT_EQ(timeSetEvent(10, 0, Record, UserOf(ticks), 0x10), 0u);  // event callbacks are not supported
  platform::fault::FailNext("timeSetEvent", 0);
  EXPECT_EQ(timeSetEvent(10, 0, Record, UserOf(ticks), TIME_PERIODIC), 0u);
  std::this_thread::sleep_for(30ms);
  // After 30 ms, any of the refused calls that had started a timer anyway would have ticked.
  EXPECT_EQ(ticks.Count(), 0u);
}

TEST(MultimediaTimer, TimeScaleShortensThePeriodsOfNewTimers) {
  // Resets the scale when the test ends, even when an ASSERT leaves it early, so later tests see
  // unscaled delays.
  struct Restore {
    ~Restore() { platform::timer::SetTimeScale(1.0); }
  } restore;
  platform::timer::SetTimeScale(0.01);
  Ticks ticks;
  auto start = Clock::now();
  UINT id = timeSetEvent(1000, 500, Record, UserOf(ticks), kPeriodicSync);
  ASSERT_NE(id, 0u);
  // At 0.01 the 1000 ms period becomes 10 ms, so three ticks are due by about 30 ms.
  EXPECT_TRUE(ticks.WaitFor(3, 900ms));  // 3 s unscaled
  EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
  EXPECT_GE(ticks.times.at(0) - start, 10ms);
}

TEST(MultimediaTimer, TimeGetTimeCountsMilliseconds) {
  DWORD before = timeGetTime();
  std::this_thread::sleep_for(30ms);
  DWORD elapsed = timeGetTime() - before;  // unsigned: right across a wrap too
  EXPECT_GE(elapsed, 30u);
  // A loose bound: it only has to show the count is in milliseconds, whatever the scheduler adds
  // to the sleep.
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace
