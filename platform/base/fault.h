#pragma once
// Fault injection: a test makes the next calls of a platform function fail with a
// chosen code, optionally only for calls whose subject (a class id text, a path,
// a key name ...) matches. Every platform call whose failure the system reacts to
// asks here first. A test can also hold a call there until it lets it go, to act
// while the caller is in the middle of its work.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/types.h"

namespace platform::fault {

struct Rule {
  std::string call;       // the Windows name, e.g. "CoCreateInstance", "CreateFileA"
  std::int32_t code = 0;  // HRESULT for COM calls, Win32 error code for Win32 calls
  int skip = 0;           // matching calls to let through first
  int count = 1;          // matching calls to fail; -1 = every one
  std::string subject;    // empty = any; else compared case-insensitively with the call's subject
};

// Adds a rule; rules are tried in the order they were added.
ZORAL_API void Inject(Rule rule);
ZORAL_API void FailNext(std::string_view call, std::int32_t code, std::string_view subject = {});
// Removes every rule and hold, and lets every held call go on.
ZORAL_API void Reset();
// Asked by the layer: the code this call must fail with, if a rule says so.
// Waits first while a hold keeps the call.
ZORAL_API std::optional<std::int32_t> Take(std::string_view call, std::string_view subject = {});
// Whether a rule or hold names `call`. A caller whose subject costs to make (a
// class id as text, on every QueryInterface) asks first: when false, Take would
// let the call through untouched.
ZORAL_API bool Armed(std::string_view call);

// Keeps the next matching call waiting inside Take until Release; its rules
// apply once it goes on. `subject` as in Rule.
ZORAL_API void HoldNext(std::string_view call, std::string_view subject = {});
// Waits until a call of `call` is held; false when none arrived in time.
ZORAL_API bool AwaitHeld(std::string_view call, std::chrono::milliseconds timeout = std::chrono::seconds(10));
// Lets the held calls of `call` go on and drops its holds that none reached.
ZORAL_API void Release(std::string_view call);

// Removes every rule when it goes out of scope (for tests).
class Scope {
 public:
  Scope() = default;
  ~Scope() { Reset(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace platform::fault
