#pragma once
// The progress sink of the command-line tools: a bar on a terminal, drawn from
// a style's Fire events. Fire comes on the style's timer thread as well as on
// the host's, and the style kills its timer synchronously while a Fire may be
// running, so Fire never waits for anything: it stores the event in one atomic
// word and wakes the bar's own drawing thread, which may take its time over
// the terminal.
//
// Fire(progress, 100) moves the bar; the last event of a call, (100, 100) when
// it succeeded and (0, 0) when it did not, completes the bar or marks it
// failed, and ends its line. Events that come faster than they are drawn are
// drawn as the latest.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/atl/CComPtr.h"
#include "platform/com/RefCounted.h"
#include "platform/host/hostcom.h"

namespace host {

class ProgressBar final : public platform::com::RefCounted<IZRStyleEvent> {
 public:
  // A bar drawn onto `fd` when `draw` (a tool passes whether its standard error
  // is a terminal); without `draw` it takes the events and draws nothing.
  static ATL::CComPtr<ProgressBar> Create(int fd, bool draw);

  STDMETHOD(Fire)(LONG eventID, LONG progress) override;

  // What the bars that follow are labelled with ("Making the movie"). On the
  // host's thread, between calls.
  void Label(std::string label);
  // Returns when every event so far is drawn, so that other output can follow.
  void Flush();

 private:
  ProgressBar(int fd, bool draw);
  ~ProgressBar() override;

  void Draw();
  void DrawEvent(std::uint32_t first, std::uint32_t second);

  // The latest event: a sequence number (high 32 bits) and the two arguments,
  // each kept within 16 bits; kStop ends the drawing thread.
  static constexpr std::uint64_t kStop = 1ull << 63;
  std::atomic<std::uint64_t> latest_{0};
  std::atomic<std::uint32_t> drawnSequence_{0};

  int fd_;
  std::mutex labelLock_;  // the drawing thread and Label only
  std::string label_;
  int percent_ = 0;  // the drawing thread's own
  std::thread drawer_;
};

}  // namespace host
