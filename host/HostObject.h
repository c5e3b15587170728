#pragma once
// The shared state of one test host and the base of every object it hands out.
// The host owns all its objects until it goes: references that callers take and
// give back are counted (HostMonitor), never used to free an object, so a
// release too many is reported instead of pulling the object from under a
// caller.
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostMonitor.h"
#include "host/MediaDescription.h"
#include "platform/base/fault.h"
#include "platform/base/hresult.h"

namespace host {

class HostObject;

class HostState {
 public:
  explicit HostState(MediaDescription media) : media_(std::move(media)) {}
  const MediaDescription& media() const { return media_; }
  HostMonitor& monitor() { return monitor_; }

  // A new object that lives as long as the host.
  template <class T, class... Args>
  T& Make(Args&&... args) {
    auto object = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *object;
    std::lock_guard lock(mutex_);
    objects_.push_back(std::move(object));
    return ref;
  }

 private:
  MediaDescription media_;
  HostMonitor monitor_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<HostObject>> objects_;
};

class HostObject {
 public:
  virtual ~HostObject() = default;
  HostObject(const HostObject&) = delete;
  HostObject& operator=(const HostObject&) = delete;

  // Counts one more reference given to a caller.
  void NoteHandedOut() { host_.monitor().Handed(id_); }

 protected:
  HostObject(HostState& host, std::string_view kind, bool pinned = false)
      : host_(host), id_(host.monitor().Register(kind, pinned)) {}

  // Records the call (while the monitor records) and notices calls made after the
  // caller gave its last reference back.
  void Note(std::string_view call, std::string args = {}) const { host_.monitor().Record(id_, call, std::move(args)); }
  // The HRESULT a test asked this call to fail with (platform fault table).
  static std::optional<HRESULT> Fault(std::string_view call, std::string_view subject = {}) {
    return platform::fault::Take(call, subject);
  }

  HostState& host_;
  const int id_;
};

// Joins call arguments for the call record: Args(3, 1.5f) == "3, 1.5".
template <class... T>
std::string Args(const T&... values) {
  std::ostringstream out;
  const char* separator = "";
  ((out << separator << values, separator = ", "), ...);
  return out.str();
}

}  // namespace host
