/*
 * Keeps two process-wide lists, injected rules and pending holds, both guarded by the one mutex
 * from Mutex(). Take is the entry the platform layer calls: it first parks the caller on the first
 * matching hold that no other call has reached, then walks the rules in the order they were added.
 * HoldNext, AwaitHeld and Release share the holds list with Take and wake each other through one
 * condition variable. Reset and Release clear holds through ReleaseWhere, which must be called
 * with the mutex already locked.
 */
#include "platform/base/fault.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <strings.h>
#include <vector>

namespace platform::fault {
namespace {

// Built on its first call, and guards both Rules() and Holds().
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::vector<Rule>& Rules() {
  static std::vector<Rule> rules;
  return rules;
}

// Sizes are compared first, so a prefix never matches; "/TMP/x" matches "/tmp/x", but "/tmp" does
// not match "/tmp/x".
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// An empty rule or hold subject matches every asked subject; a non-empty one never matches an
// empty asked subject.
bool Matches(const std::string& subject, std::string_view asked) { return subject.empty() || SameText(subject, asked); }

// A hold catches one call: Take marks it held, Release or Reset marks it released, and the waiting
// call then erases it.
struct Hold {
  std::string call;
  std::string subject;
  bool held = false;      // a call waits on it
  bool released = false;  // the waiting call may go on
};
// A list: a waiting call keeps its hold's position while others come and go.
std::list<Hold>& Holds() {
  static std::list<Hold> holds;
  return holds;
}
// Signalled when a call is held and when holds are released.
std::condition_variable& HoldsChanged() {
  static std::condition_variable changed;
  return changed;
}

// Waits while the first hold that matches the call keeps it.
void WaitWhileHeld(std::unique_lock<std::mutex>& lock, std::string_view call, std::string_view subject) {
  // Only holds not yet taken by another call are candidates, so two matching calls need two holds;
  // with one hold, the second call goes straight on.
  auto& holds = Holds();
  auto hold = std::find_if(holds.begin(), holds.end(),
                           [&](const Hold& h) { return !h.held && h.call == call && Matches(h.subject, subject); });
  if (hold == holds.end()) return;
  hold->held = true;
  // Wakes AwaitHeld, whose predicate looks for a held, unreleased hold.
  HoldsChanged().notify_all();
  // The wait unlocks the mutex, so other Take, Inject and Release calls run meanwhile; the list
  // node, and so the iterator, stays valid while others erase theirs.
  HoldsChanged().wait(lock, [&] { return hold->released; });
  holds.erase(hold);
}

}  // namespace

void Inject(Rule rule) {
  std::lock_guard lock(Mutex());
  // Appended, so an earlier rule matching the same call and subject is always tried first.
  Rules().push_back(std::move(rule));
}

void FailNext(std::string_view call, std::int32_t code, std::string_view subject) {
  // Fails the next matching call once: no skip, a count of 1.
  Inject(Rule{std::string(call), code, 0, 1, std::string(subject)});
}

// Held calls erase their own holds when they go on.
void ReleaseWhere(auto&& chosen) {
  // Holds that no call reached are removed at once; held ones stay in the list, because their
  // waiter still uses its iterator and erases them itself.
  Holds().remove_if([&](Hold& h) {
    if (!chosen(h)) return false;
    h.released = true;
    return !h.held;
  });
  HoldsChanged().notify_all();
}

void Reset() {
  std::lock_guard lock(Mutex());
  Rules().clear();
  // A call released here then meets an empty rule list and returns no code.
  ReleaseWhere([](const Hold&) { return true; });
}

void HoldNext(std::string_view call, std::string_view subject) {
  std::lock_guard lock(Mutex());
  Holds().push_back(Hold{std::string(call), std::string(subject)});
}

bool AwaitHeld(std::string_view call, std::chrono::milliseconds timeout) {
  std::unique_lock lock(Mutex());
  return HoldsChanged().wait_for(lock, timeout, [&] {
    // A hold that is already released but not yet erased does not count. wait_for returns the
    // predicate's last value, so it returns false on timeout.
    return std::any_of(Holds().begin(), Holds().end(),
                       [&](const Hold& h) { return h.call == call && h.held && !h.released; });
  });
}

void Release(std::string_view call) {
  std::lock_guard lock(Mutex());
  ReleaseWhere([&](const Hold& h) { return h.call == call; });
}

std::optional<std::int32_t> Take(std::string_view call, std::string_view subject) {
  std::unique_lock lock(Mutex());
  // The wait comes before the rules are read, so a rule added while the call is held still applies
  // to it.
  WaitWhileHeld(lock, call, subject);
  auto& rules = Rules();
  for (auto it = rules.begin(); it != rules.end(); ++it) {
    if (it->call != call) continue;
    if (!Matches(it->subject, subject)) continue;
    // A skip counts only calls that match both the call name and the subject.
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    std::int32_t code = it->code;
    // A count of zero or less is never used up. The return right after the erase keeps the dead
    // iterator from being used. Example: skip 1 and count 2 let one call through, fail the next
    // two, and then drop the rule.
    if (it->count > 0 && --it->count == 0) rules.erase(it);
    return code;
  }
  return std::nullopt;
}

bool Armed(std::string_view call) {
  std::lock_guard lock(Mutex());
  // Subjects are ignored, and a released hold still counts until its waiter erases it.
  return std::any_of(Rules().begin(), Rules().end(), [&](const Rule& r) { return r.call == call; }) ||
         std::any_of(Holds().begin(), Holds().end(), [&](const Hold& h) { return h.call == call; });
}

}  // namespace platform::fault
