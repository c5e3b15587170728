#include "platform/d3d9/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/d3d9/FloatControl.h"

namespace platform::d3d9 {
namespace {

struct Job {
  const std::function<void(int)>* body;
  int count;
  std::atomic<int> next{0};
  // Under the pool's mutex:
  int done = 0;
  int workers = 0;  // threads inside the job now
  std::exception_ptr error;
};

class Pool {
 public:
  Pool() {
    unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    unsigned workers = std::min(cores, 8u) - 1;
    for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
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
    wake_.notify_all();
    Help(job, lock);
    finished_.wait(lock, [&] { return job.done == job.count && job.workers == 0; });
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
    if (it != jobs_.end()) jobs_.erase(it);
    job.done += ran;
    --job.workers;
    if (job.done == job.count && job.workers == 0) finished_.notify_all();
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Help(*jobs_.front(), lock);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Job*> jobs_;
  bool stop_ = false;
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
