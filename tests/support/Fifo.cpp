#include "tests/support/Fifo.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

Fifo::Fifo(std::filesystem::path path, std::chrono::milliseconds patience) : path_(std::move(path)) {
  if (mkfifo(path_.c_str(), 0644) != 0) throw std::runtime_error("mkfifo " + path_.string() + " failed");
  watchdog_ = std::thread([this, patience] { Watch(patience); });
}

Fifo::~Fifo() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  watchdog_.join();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void Fifo::Watch(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, patience, [this] { return stopping_; })) {
    // Opening the writing end without waiting succeeds only while a reader
    // has the pipe open; closing it again gives that reader the end of file.
    const int writer = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) {
      blocked_ = true;
      close(writer);
    }
    // A writer waiting in its open is let through by a reader.
    const int reader = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (reader >= 0) close(reader);
  }
}

}  // namespace testing_support
