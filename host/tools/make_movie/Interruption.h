#pragma once
// The signals that stop a make_movie run early: SIGINT, SIGTERM and SIGHUP.
// They are blocked in every thread of the process and taken by a thread of
// their own that waits for them (sigwait), so no code runs in a signal
// handler. The first one is kept, and the work that is running is asked to
// stop through the canceller in force (the style's own CancelConstruction);
// the run itself stops at its next check and unwinds, which removes what it
// staged. The tool then exits with 128 + the signal's number.
#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace make_movie {

// Thrown where a run stops for a signal.
class Interrupted : public std::runtime_error {
 public:
  explicit Interrupted(int signal);
  int signal() const { return signal_; }
  // The exit status for the signal: 130, 143 or 129.
  int status() const { return 128 + signal_; }

 private:
  int signal_;
};

// "SIGINT", "SIGTERM" or "SIGHUP".
std::string SignalName(int signal);

class Interruption {
 public:
  // Blocks the signals in the calling thread, which every thread it starts
  // afterwards inherits, and starts the waiting thread. Made first thing in
  // main, before any other thread exists. Throws std::system_error when the
  // thread cannot start.
  Interruption();
  // Stops the waiting thread; the signals stay blocked.
  ~Interruption();
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;

  // The first signal taken, 0 while none came.
  int Signal() const { return signal_.load(); }
  // Throws Interrupted once a signal came.
  void Check() const;

  // While it lives, a signal calls `cancel` on the waiting thread; one that
  // came before it is made calls it at once. `cancel` must be safe to call from
  // another thread.
  class CancelScope {
   public:
    CancelScope(Interruption& interruption, std::function<void()> cancel);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

   private:
    Interruption& interruption_;
  };

 private:
  void Wait();

  std::atomic<int> signal_{0};
  std::atomic<bool> stopping_{false};
  // The canceller in force, held and called under the lock, so that a scope
  // that ends waits for a call that runs.
  std::mutex lock_;
  std::function<void()> cancel_;
  std::thread waiter_;
};

}  // namespace make_movie
