#include "platform/d3d9/ThreadPool.h"

#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <exception>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/d3d9/FloatControl.h"

namespace platform::d3d9 {
namespace {

// A draw runs several jobs back to back with little serial work between
// them, so an idle thread polls this long for the next job (or for the end of
// its own) before it sleeps: waking a sleeping thread costs more. It polls
// with pause only: a yield is a system call, dear on a virtual machine.
constexpr auto kSpin = std::chrono::microseconds(50);

void Relax() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// Polls `ready` until it holds or kSpin has passed; whether it held.
template <class Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 16; ++i) {
      if (ready()) return true;
      Relax();
    }
    if (std::chrono::steady_clock::now() > until) return false;
  }
}

// Sleeping on a word until it no longer holds `expected` (or a spurious
// wake-up), and waking all that sleep on it: the kernel's futex, which
// compares the word as it puts the thread to sleep, so no wake-up is lost.
static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);
void SleepWhile(std::atomic<int>& word, int expected) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}
void WakeAll(std::atomic<int>& word) {
  syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// The cores this process may run on (its affinity), at least 1.
unsigned UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

struct Job {
  const std::function<void(int)>* body;
  int count;
  std::atomic<int> next{0};  // the next item to take
  std::atomic<int> done{0};  // items run
  std::atomic<bool> ownerAsleep{false};
  std::atomic<bool> failed{false};
  std::exception_ptr error;  // the first, set by whoever raised `failed`
};

// Takes items of `job` until none is left and runs them; the first exception
// is kept for the owner. The job stays alive until its `done` reaches the
// count and then until every thread that may look at it has left (Slot).
void RunItems(Job& job) {
  int ran = 0;
  {
    const IeeeFloatControl control;
    for (int i; (i = job.next.fetch_add(1)) < job.count; ++ran) {
      try {
        (*job.body)(i);
      } catch (...) {
        if (!job.failed.exchange(true)) job.error = std::current_exception();
      }
    }
  }
  if (ran == 0) return;
  if (job.done.fetch_add(ran) + ran == job.count && job.ownerAsleep.load()) WakeAll(job.done);
}

// Where a job is offered to the workers. `users` counts the threads that may
// be looking at the job: its owner takes it out of the slot, then waits for
// them to leave before the job (on its stack) goes.
struct Slot {
  std::atomic<Job*> job{nullptr};
  std::atomic<int> users{0};
};

class Pool {
 public:
  Pool() {
    const unsigned workers = std::min(UsableCores(), 8u) - 1;
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    stop_.store(true);
    posted_.fetch_add(1);
    WakeAll(posted_);
    for (auto& t : threads_) t.join();
  }

  void Run(int count, const std::function<void(int)>& body) {
    Job job;
    job.body = &body;
    job.count = count;
    Slot* slot = Offer(job);
    RunItems(job);
    if (job.done.load() != count && !SpinUntil([&] { return job.done.load() == count; })) {
      job.ownerAsleep.store(true);
      for (int done; (done = job.done.load()) != count;) SleepWhile(job.done, done);
    }
    if (slot) Withdraw(*slot);
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  // So many callers at once (nested calls included) are helped by the
  // workers; one more runs its items alone.
  static constexpr int kSlots = 32;

  // Puts `job` in a free slot and tells the workers; null when none is free.
  Slot* Offer(Job& job) {
    if (threads_.empty()) return nullptr;
    for (Slot& slot : slots_) {
      Job* none = nullptr;
      if (!slot.job.load(std::memory_order_relaxed) && slot.job.compare_exchange_strong(none, &job)) {
        posted_.fetch_add(1);
        if (sleepers_.load() > 0) WakeAll(posted_);
        return &slot;
      }
    }
    return nullptr;
  }

  static void Withdraw(Slot& slot) {
    slot.job.store(nullptr);
    // A thread that entered the slot before may still be reading the job's
    // item counter; it leaves at once, as no item is left.
    for (int polls = 0; slot.users.load() != 0; ++polls) {
      if (polls < 1024)
        Relax();
      else
        std::this_thread::yield();
    }
  }

  // Helps with whatever job is offered; whether there was one.
  bool HelpAny() {
    bool helped = false;
    for (Slot& slot : slots_) {
      if (!slot.job.load(std::memory_order_relaxed)) continue;
      slot.users.fetch_add(1);
      if (Job* job = slot.job.load(); job && job->next.load(std::memory_order_relaxed) < job->count) {
        RunItems(*job);
        helped = true;
      }
      slot.users.fetch_sub(1);
    }
    return helped;
  }

  bool Idle(int seen) const { return posted_.load(std::memory_order_relaxed) == seen && !stop_.load(); }

  void Work() {
    while (!stop_.load()) {
      // Read before looking at the slots: a job offered after the look moves it on.
      const int seen = posted_.load();
      if (HelpAny()) continue;
      if (SpinUntil([&] { return !Idle(seen); })) continue;
      sleepers_.fetch_add(1);
      if (Idle(seen)) SleepWhile(posted_, seen);
      sleepers_.fetch_sub(1);
    }
  }

  Slot slots_[kSlots];
  std::atomic<int> posted_{0};  // jobs offered so far (wrapping), and the pool's end
  std::atomic<int> sleepers_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace

void ParallelFor(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  if (count == 1) return body(0);
  static Pool pool;
  pool.Run(count, body);
}

}  // namespace platform::d3d9
