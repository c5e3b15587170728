#pragma once
// Fault injection: a test makes the next calls of a platform function fail with a
// chosen code, optionally only for calls whose subject (a class id text, a path,
// a key name ...) matches. Every platform call whose failure the system reacts to
// asks here first.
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
// Removes every rule.
ZORAL_API void Reset();
// Asked by the layer: the code this call must fail with, if a rule says so.
ZORAL_API std::optional<std::int32_t> Take(std::string_view call, std::string_view subject = {});

// Removes every rule when it goes out of scope (for tests).
class Scope {
 public:
  Scope() = default;
  ~Scope() { Reset(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

}  // namespace platform::fault
