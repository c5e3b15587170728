#include "host/EventSink.h"

namespace host {

EventSink::EventSink(HostState& host) : ComObjectBase(host, "IZRStyleEvent") {}

STDMETHODIMP EventSink::Fire(LONG eventID, LONG progress) {
  // Fire arrives on the style's timer thread too: it is kept out of the ordered
  // call record and only checked for coming after the last release.
  host_.monitor().Touch(id_, "IZRStyleEvent::Fire");
  FireRecord record{eventID, progress, std::this_thread::get_id(), std::chrono::steady_clock::now()};
  {
    std::lock_guard lock(mutex_);
    fired_.push_back(record);
  }
  arrived_.notify_all();
  if (auto hr = Fault("IZRStyleEvent::Fire")) return *hr;
  return S_OK;
}

std::vector<FireRecord> EventSink::Fired() const {
  std::lock_guard lock(mutex_);
  return fired_;
}

bool EventSink::WaitForFired(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [&] { return fired_.size() >= count; });
}

}  // namespace host
