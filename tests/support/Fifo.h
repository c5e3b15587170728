#pragma once
// A named pipe, for tests of readers that must refuse one as a missing file.
// A reader that blocks on it instead (in the open, waiting for a writer, or in
// a read) would hang the test: a watchdog opens and closes the other end
// whenever a reader has held the pipe for a while, so the reader sees an empty
// file and goes on, and Blocked() tells the test that it had to. A writer
// waiting in its open is let through the same way.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace testing_support {

class Fifo {
 public:
  explicit Fifo(std::filesystem::path path,
                std::chrono::milliseconds patience = std::chrono::milliseconds(1500));
  // Stops the watchdog and removes the pipe.
  ~Fifo();
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A reader was found holding the pipe and had to be released.
  bool Blocked() const { return blocked_; }

 private:
  void Watch(std::chrono::milliseconds patience);

  std::filesystem::path path_;
  std::atomic<bool> blocked_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread watchdog_;
};

}  // namespace testing_support
