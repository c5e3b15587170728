#pragma once
// A progress sink that records every Fire with the thread that sent it and when.
// Safe to call from any thread; Fire never waits for anything but the short
// append to its record, so a style that kills its timer synchronously while the
// timer thread fires cannot deadlock on it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/ComObject.h"
#include "platform/host/hostcom.h"

namespace host {

struct FireRecord {
  LONG eventID;
  LONG progress;
  std::thread::id thread;
  std::chrono::steady_clock::time_point time;
};

class EventSink : public ComObjectBase, public IZRStyleEvent {
 public:
  explicit EventSink(HostState& host);

  BEGIN_COM_MAP(EventSink)
    COM_INTERFACE_ENTRY(IZRStyleEvent)
  END_COM_MAP()


  STDMETHODIMP Fire(LONG eventID, LONG progress) override;

  std::vector<FireRecord> Fired() const;
  // Waits until at least `count` events arrived; false when `timeout` passed first.
  bool WaitForFired(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<FireRecord> fired_;
};

}  // namespace host
