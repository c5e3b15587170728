#include "platform/d3d9/ThreadPool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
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
// its own) before it sleeps: waking a sleeping thread costs more. It yields
// between polls, so that on a busy machine it takes no time from the thread
// that has work.
constexpr auto kSpin = std::chrono::microseconds(50);

// Polls `ready` until it holds or kSpin has passed; whether it held.
template <class Ready>
bool SpinUntil(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 16; ++i) {
      if (ready()) return true;
#if defined(__SSE2__)
      _mm_pause();
#endif
    }
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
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
  std::atomic<int> next{0};
  // Set, last of all, once every item has run and no thread is inside.
  std::atomic<bool> finished{false};
  // Under the pool's mutex:
  int done = 0;
  int workers = 0;  // threads inside the job now
  std::exception_ptr error;
};

class Pool {
 public:
  Pool() {
    unsigned workers = std::min(UsableCores(), 8u) - 1;
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      stopping_.store(true);
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  void Run(int count, const std::function<void(int)>& body) {
    Job job;
    job.body = &body;
    job.count = count;
    std::unique_lock lock(mutex_);
    jobs_.push_back(&job);
    queued_.store(static_cast<int>(jobs_.size()), std::memory_order_relaxed);
    if (sleepers_) wake_.notify_all();
    Help(job, lock);
    if (!job.finished.load(std::memory_order_acquire)) {
      lock.unlock();
      SpinUntil([&] { return job.finished.load(std::memory_order_acquire); });
      lock.lock();
      finished_.wait(lock, [&] { return job.finished.load(std::memory_order_acquire); });
    }
    if (job.error) std::rethrow_exception(job.error);
  }

 private:
  // Takes items of `job` until none is left; called and returns with `lock` held.
  void Help(Job& job, std::unique_lock<std::mutex>& lock) {
    ++job.workers;
    lock.unlock();
    int ran = 0;
    std::exception_ptr error;
    {
      const IeeeFloatControl control;
      for (int i; (i = job.next.fetch_add(1)) < job.count; ++ran) {
        try {
          (*job.body)(i);
        } catch (...) {
          if (!error) error = std::current_exception();
        }
      }
    }
    lock.lock();
    if (error && !job.error) job.error = error;
    auto it = std::find(jobs_.begin(), jobs_.end(), &job);
    if (it != jobs_.end()) {
      jobs_.erase(it);
      queued_.store(static_cast<int>(jobs_.size()), std::memory_order_relaxed);
    }
    job.done += ran;
    --job.workers;
    if (job.done == job.count && job.workers == 0) {
      // The job's owner may return as soon as it sees this: nothing here
      // touches the job afterwards.
      job.finished.store(true, std::memory_order_release);
      finished_.notify_all();
    }
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stop_) return;
      if (!jobs_.empty()) {
        Help(*jobs_.front(), lock);
        continue;
      }
      lock.unlock();
      const bool seen = SpinUntil([&] {
        return queued_.load(std::memory_order_relaxed) > 0 || stopping_.load(std::memory_order_relaxed);
      });
      lock.lock();
      if (seen) continue;
      ++sleepers_;
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      --sleepers_;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Job*> jobs_;
  bool stop_ = false;
  int sleepers_ = 0;  // workers waiting on wake_
  // What idle workers poll without the mutex: jobs_.size() and stop_.
  std::atomic<int> queued_{0};
  std::atomic<bool> stopping_{false};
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
