/*
 * Implements multimedia timers with one background thread. timeSetEvent checks its arguments,
 * scales the delay by timeScale and hands a Timer to the TimerThread singleton, which keeps timers
 * in a map keyed by id under one mutex. That thread waits on changed_ until the earliest due time
 * and runs the callback with the mutex released. It then moves a periodic timer's due time on or
 * erases a one-shot timer. timeKillEvent removes a timer and, for TIME_KILL_SYNCHRONOUS, waits on
 * callbackDone_ while that timer's callback runs.
 */
#include "platform/win32/timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/base/fault.h"

namespace {

using Clock = std::chrono::steady_clock;

// Read only when a timer is set, so a change affects only timers set afterwards.
std::atomic<double> timeScale{1.0};

struct Timer {
  Clock::duration period;
  Clock::time_point due;
  LPTIMECALLBACK callback;
  DWORD_PTR user;
  bool periodic;
  bool killWaits;  // TIME_KILL_SYNCHRONOUS
};

// The one thread that runs every timer's callbacks, started with the first timer.
class TimerThread {
 public:
  static TimerThread& Instance() {
    static TimerThread thread;
    return thread;
  }

  // The stop flag is set under the lock so that Run sees it after the notify. A thread can't join
  // itself, so destruction on the timer thread detaches it instead.
  ~TimerThread() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    if (!thread_.joinable()) return;
    if (thread_.get_id() == std::this_thread::get_id())
      thread_.detach();  // the process ends from inside a callback
    else
      thread_.join();
  }

  // Skips 0, which timeSetEvent returns for failure, and ids still in use, including after nextId_
  // wraps. The notify makes Run recompute the earliest due time.
  UINT Add(const Timer& timer) {
    std::lock_guard lock(mutex_);
    while (nextId_ == 0 || timers_.contains(nextId_)) ++nextId_;
    UINT id = nextId_++;
    timers_.emplace(id, timer);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    changed_.notify_all();
    return id;
  }

  // An unknown id fails, and so does a one-shot timer that has already fired, since Run erased it.
  // Erasing before waiting stops Run from rescheduling the timer.
  MMRESULT Kill(UINT id) {
    std::unique_lock lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return MMSYSERR_INVALPARAM;
    bool wait = it->second.killWaits;
    timers_.erase(it);
    changed_.notify_all();
    // On the timer thread the running callback is the caller itself.
    if (wait && std::this_thread::get_id() != thread_.get_id())
      callbackDone_.wait(lock, [&] { return running_ != id; });
    return TIMERR_NOERROR;
  }

 private:
  TimerThread() = default;

  void Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (timers_.empty()) {
        changed_.wait(lock);
        continue;
      }
      auto next = std::min_element(timers_.begin(), timers_.end(),
                                   [](const auto& a, const auto& b) { return a.second.due < b.second.due; });
      // A copy: the timer may be killed while this thread waits for it.
      const Clock::time_point due = next->second.due;
      if (Clock::now() < due) {
        // Any change, such as an earlier timer, a kill or stop, wakes the wait early, and the loop
        // starts over.
        changed_.wait_until(lock, due);
        continue;
      }
      const UINT id = next->first;
      // Copied because Kill may erase the map entry while the callback runs unlocked.
      const Timer timer = next->second;
      running_ = id;
      lock.unlock();
      timer.callback(id, 0, timer.user, 0, 0);
      lock.lock();
      running_ = 0;
      callbackDone_.notify_all();
      // The callback may have killed its own timer.
      if (auto it = timers_.find(id); it != timers_.end()) {
        // The next due time counts from the previous due time to keep a steady rate, but not from
        // before now. For example, with a period of 10 ms, due at 100, and a callback ending at
        // 125, the timer is next due at max(110, 125) = 125, with no burst of catch-up calls.
        if (timer.periodic)
          it->second.due = std::max(timer.due + timer.period, Clock::now());
        else
          timers_.erase(it);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable callbackDone_;
  std::map<UINT, Timer> timers_;
  UINT nextId_ = 1;
  UINT running_ = 0;  // the timer whose callback runs now
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

// Accepts delays of 1 to 1,000,000 ms, a non-null callback and only the two flags; the resolution
// is ignored. It returns 0 on failure.
MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
  if (delay < 1 || delay > 1'000'000 || !callback) return 0;
  if (flags & ~(TIME_PERIODIC | TIME_KILL_SYNCHRONOUS)) return 0;
  if (platform::fault::Take("timeSetEvent")) return 0;
  auto scaled = std::chrono::duration<double, std::milli>(delay * timeScale.load());
  // A 100 µs floor keeps tiny scales from giving a zero period. For example, a delay of 1 at scale
  // 0.01 gives 10 µs, raised to 100 µs.
  auto period = std::max<Clock::duration>(std::chrono::duration_cast<Clock::duration>(scaled), std::chrono::microseconds(100));
  Timer timer{period, Clock::now() + period, callback, user, (flags & TIME_PERIODIC) != 0,
              (flags & TIME_KILL_SYNCHRONOUS) != 0};
  return TimerThread::Instance().Add(timer);
}

MMRESULT timeKillEvent(UINT id) { return TimerThread::Instance().Kill(id); }

DWORD timeGetTime() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
  // Truncated to 32 bits, so the count wraps after 2^32 ms, about 49.7 days.
  return static_cast<DWORD>(ms.count());
}

namespace platform::timer {

void SetTimeScale(double scale) { timeScale.store(scale); }

}  // namespace platform::timer
