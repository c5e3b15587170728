/*
 * Draws the terminal progress bar. Fire packs each event and a rising sequence number into one
 * atomic word. The drawing thread waits on that word and renders whatever event is latest. Flush
 * waits until the drawn sequence catches up, and the destructor flushes before storing kStop to
 * end the thread.
 */
#include "host/ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace host {
namespace {

constexpr int kBarWidth = 30;

// Clamps each argument into its 16-bit slot: negative values become 0, and 70000 becomes 65535.
std::uint32_t Clamped(LONG value) { return static_cast<std::uint32_t>(std::clamp<LONG>(value, 0, 0xFFFF)); }

// Writes all of `text`, giving up on an error other than an interruption.
void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // An interrupted write is retried; any other error, or a write of zero bytes, drops the rest
    // of the line.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

ATL::CComPtr<ProgressBar> ProgressBar::Create(int fd, bool draw) {
  ATL::CComPtr<ProgressBar> bar;
  bar.Attach(new ProgressBar(fd, draw));
  return bar;
}

ProgressBar::ProgressBar(int fd, bool draw) : fd_(fd) {
  if (draw) drawer_ = std::thread([this] { Draw(); });
}

ProgressBar::~ProgressBar() {
  if (!drawer_.joinable()) return;
  // Flushes first so that pending events are drawn, because once kStop is stored the thread
  // returns without drawing.
  Flush();
  latest_.store(kStop);
  latest_.notify_one();
  drawer_.join();
}

STDMETHODIMP ProgressBar::Fire(LONG eventID, LONG progress) {
  // Lock-free: this may run on the style's timer thread.
  const std::uint64_t event = std::uint64_t{Clamped(eventID)} << 16 | Clamped(progress);
  std::uint64_t old = latest_.load();
  // Bumps the sequence in the high 32 bits so that a repeated event still wakes the thread and
  // counts for Flush. The loop retries when another Fire got in first.
  while (!latest_.compare_exchange_weak(old, ((old >> 32) + 1) << 32 | event)) {
  }
  latest_.notify_one();
  return S_OK;
}

void ProgressBar::Label(std::string label) {
  std::lock_guard lock(labelLock_);
  label_ = std::move(label);
}

void ProgressBar::Flush() {
  if (!drawer_.joinable()) return;
  const auto sequence = static_cast<std::uint32_t>(latest_.load() >> 32);
  for (std::uint32_t drawn = drawnSequence_.load(); drawn != sequence; drawn = drawnSequence_.load())
    drawnSequence_.wait(drawn);
}

void ProgressBar::Draw() {
  std::uint64_t seen = 0;
  while (true) {
    // Returns at once if the word has changed since it was last seen; events fired in between
    // collapse into the latest one.
    latest_.wait(seen);
    seen = latest_.load();
    if (seen == kStop) return;
    DrawEvent(static_cast<std::uint32_t>(seen >> 16) & 0xFFFF, static_cast<std::uint32_t>(seen) & 0xFFFF);
    drawnSequence_.store(static_cast<std::uint32_t>(seen >> 32));
    drawnSequence_.notify_all();
  }
}

void ProgressBar::DrawEvent(std::uint32_t first, std::uint32_t second) {
  const bool succeeded = first == 100 && second == 100;
  const bool failed = second == 0;
  // (40, 80) shows 50. A failed event keeps the previous percentage, so the bar shows how far it
  // got.
  if (!failed) percent_ = static_cast<int>(std::min<std::uint32_t>(first * 100 / second, 100));
  std::string line = "\r";
  {
    std::lock_guard lock(labelLock_);
    line += label_.empty() ? std::string() : label_ + " ";
  }
  const int filled = percent_ * kBarWidth / 100;
  line += "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] ";
  if (failed) {
    line += "failed\n";
  } else {
    const std::string number = std::to_string(percent_);
    line += std::string(3 - number.size(), ' ') + number + "%";
    if (succeeded) line += "\n";
  }
  WriteAll(fd_, line);
  if (succeeded || failed) percent_ = 0;
}

}  // namespace host
