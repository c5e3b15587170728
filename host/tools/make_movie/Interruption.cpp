/*
 * The constructor blocks SIGINT, SIGTERM and SIGHUP and starts a thread that takes them with
 * sigwait. That thread records the first signal in signal_ and calls the canceller in force while
 * holding lock_. CancelScope installs and clears the canceller under the same lock, and calls it
 * at once when a signal came first. The destructor sets stopping_, then wakes the waiter with a
 * SIGHUP aimed at that thread alone so that join can return.
 */
#include "host/tools/make_movie/Interruption.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>
#include <utility>

namespace make_movie {
namespace {

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

}  // namespace

Interrupted::Interrupted(int signal) : std::runtime_error("interrupted by " + SignalName(signal)), signal_(signal) {}

std::string SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signal);
  }
}

Interruption::Interruption() {
  const sigset_t set = StopSignals();
  if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr))
    throw std::system_error(error, std::generic_category(), "cannot block the stop signals");
  // The thread starts only after the mask is set, so it inherits the blocked signals; if starting
  // it throws, the signals stay blocked.
  waiter_ = std::thread([this] { Wait(); });
}

Interruption::~Interruption() {
  stopping_ = true;
  // Wakes the waiting thread with a signal sent to it alone.
  pthread_kill(waiter_.native_handle(), SIGHUP);
  waiter_.join();
}

void Interruption::Check() const {
  if (const int signal = signal_.load()) throw Interrupted(signal);
}

void Interruption::Wait() {
  const sigset_t set = StopSignals();
  while (!stopping_) {
    int signal = 0;
    // The destructor's own SIGHUP arrives with stopping_ already set, so it is dropped instead of
    // being recorded as a stop.
    if (sigwait(&set, &signal) != 0 || stopping_) continue;
    int none = 0;
    // Only the first signal counts; a later one asks again.
    signal_.compare_exchange_strong(none, signal);
    std::lock_guard hold(lock_);
    if (cancel_) cancel_();
  }
}

Interruption::CancelScope::CancelScope(Interruption& interruption, std::function<void()> cancel)
    : interruption_(interruption) {
  std::lock_guard hold(interruption_.lock_);
  interruption_.cancel_ = std::move(cancel);
  // The check runs under the lock that the waiter calls through, so a signal that came before this
  // scope still reaches the new canceller.
  if (interruption_.Signal()) interruption_.cancel_();
}

Interruption::CancelScope::~CancelScope() {
  std::lock_guard hold(interruption_.lock_);
  interruption_.cancel_ = nullptr;
}

}  // namespace make_movie
