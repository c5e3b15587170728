/*
 * Every member takes the one mutex, so objects on any thread can report. An object's id is its
 * index in `objects_`, which only grows, so ids stay valid. Hand-out and release counts per entry
 * feed `Counts`, `References` and `Problems`. `Record` stores calls only while recording, but late
 * calls are checked on every `Record` and `Touch`. `wrongKind_` holds pending counts per call
 * name, consumed one at a time by `TakeWrongKind`.
 */
#include "host/HostMonitor.h"

namespace host {

void HostMonitor::StartRecording() {
  std::lock_guard lock(mutex_);
  recording_ = true;
}

void HostMonitor::StopRecording() {
  std::lock_guard lock(mutex_);
  recording_ = false;
}

std::vector<CallRecord> HostMonitor::Calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> HostMonitor::CallNames() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> names;
  names.reserve(calls_.size());
  for (const auto& c : calls_) names.push_back(c.call);
  return names;
}

void HostMonitor::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

std::map<std::string, KindCount> HostMonitor::Counts() const {
  std::lock_guard lock(mutex_);
  std::map<std::string, KindCount> counts;
  for (const auto& e : objects_) {
    // `operator[]` starts a new kind at zero; each entry adds one created object.
    auto& c = counts[e.kind];
    ++c.created;
    c.handedOut += e.handedOut;
    c.released += e.released;
  }
  return counts;
}

std::vector<std::string> HostMonitor::Problems() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> problems;
  for (const auto& e : objects_) {
    std::string counts = " (handed out " + std::to_string(e.handedOut) + ", released " + std::to_string(e.released) + ")";
    // At most one of the two reference problems applies to an entry, since released can't be both
    // above and below handed out.
    if (e.released > e.handedOut) problems.push_back(e.name + ": released too often" + counts);
    if (e.released < e.handedOut) problems.push_back(e.name + ": not released" + counts);
    if (e.lateCalls > 0)
      problems.push_back(e.name + ": " + std::to_string(e.lateCalls) + " call(s) after its last release, first " +
                         e.firstLateCall);
  }
  return problems;
}

void HostMonitor::HandOutWrongKind(std::string_view call, int count) {
  std::lock_guard lock(mutex_);
  // Requests add up: asking for 2 and then 1 leaves 3 pending.
  wrongKind_[std::string(call)] += count;
}

int HostMonitor::Register(std::string_view kind, bool pinned) {
  std::lock_guard lock(mutex_);
  // Serials count per kind from 1, so the second "IVideoData" is "IVideoData#2" whatever other
  // kinds exist.
  int serial = ++serials_[std::string(kind)];
  Entry e;
  e.kind = std::string(kind);
  e.name = e.kind + "#" + std::to_string(serial);
  e.pinned = pinned;
  objects_.push_back(std::move(e));
  return static_cast<int>(objects_.size() - 1);
}

void HostMonitor::Handed(int object) {
  std::lock_guard lock(mutex_);
  ++objects_.at(object).handedOut;
}

void HostMonitor::Released(int object) {
  std::lock_guard lock(mutex_);
  ++objects_.at(object).released;
}

int HostMonitor::References(int object) const {
  std::lock_guard lock(mutex_);
  const auto& e = objects_.at(object);
  // This is negative after a release too many; callers must handle that.
  return e.handedOut - e.released;
}

std::string HostMonitor::Name(int object) const {
  std::lock_guard lock(mutex_);
  return objects_.at(object).name;
}

void HostMonitor::CheckLate(Entry& e, std::string_view call) {
  // A release too many is counted as such, not as a late call.
  bool late = !e.pinned && e.handedOut > 0 && e.released >= e.handedOut && !call.ends_with("::Release");
  // Only the first late call's name is kept; later ones only raise the count.
  if (late && e.lateCalls++ == 0) e.firstLateCall = std::string(call);
}

void HostMonitor::Record(int object, std::string_view call, std::string args) {
  std::lock_guard lock(mutex_);
  auto& e = objects_.at(object);
  CheckLate(e, call);
  // The late check runs even while not recording.
  if (recording_) calls_.push_back(CallRecord{e.name, std::string(call), std::move(args)});
}

void HostMonitor::Touch(int object, std::string_view call) {
  std::lock_guard lock(mutex_);
  CheckLate(objects_.at(object), call);
}

bool HostMonitor::TakeWrongKind(std::string_view call) {
  std::lock_guard lock(mutex_);
  auto it = wrongKind_.find(call);
  if (it == wrongKind_.end()) return false;
  // The entry is erased at zero so the next lookup returns false.
  if (--it->second == 0) wrongKind_.erase(it);
  return true;
}

}  // namespace host
