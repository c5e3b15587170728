#pragma once
// The border of every Direct3D and D3DX call of the layer: the call log, the
// fault rule named after the call, then the body. Inside, failures travel as
// D3DError carrying the HRESULT the call answers.
#include <charconv>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/base/fault.h"
#include "platform/d3d9/d3d9.h"

namespace platform::d3d9 {

class D3DError : public std::runtime_error {
 public:
  explicit D3DError(HRESULT hr) : std::runtime_error("Direct3D call failed"), hr_(hr) {}
  HRESULT hr() const { return hr_; }

 private:
  HRESULT hr_;
};

[[noreturn]] inline void Fail(HRESULT hr) { throw D3DError(hr); }
inline void Require(bool condition, HRESULT hr = D3DERR_INVALIDCALL) {
  if (!condition) Fail(hr);
}
inline void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) Fail(hr);
}

// Arguments as the call log writes them.
struct Hex {
  std::uint32_t value;
};
struct Ptr {
  const void* value;
};
struct Text {
  const char* value;
};

inline void AppendArg(std::string& out, Hex v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v.value, 16);
  out += "0x";
  for (char* c = buf; c != r.ptr; ++c) out += static_cast<char>(*c >= 'a' ? *c - 'a' + 'A' : *c);
}
inline void AppendArg(std::string& out, Ptr v) { out += v.value ? "ptr" : "NULL"; }
inline void AppendArg(std::string& out, Text v) {
  if (!v.value) {
    out += "NULL";
    return;
  }
  out += '"';
  out += v.value;
  out += '"';
}
inline void AppendArg(std::string& out, std::string_view v) {
  out += '"';
  out += v;
  out += '"';
}
inline void AppendArg(std::string& out, float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}
template <class I>
  requires std::is_integral_v<I> || std::is_enum_v<I>
void AppendArg(std::string& out, I v) {
  if constexpr (std::is_enum_v<I>) {
    AppendArg(out, static_cast<std::underlying_type_t<I>>(v));
  } else {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
}
inline void AppendArg(std::string& out, const D3DVIEWPORT9* v) {
  if (!v) {
    out += "NULL";
    return;
  }
  out += '{';
  AppendArg(out, v->X), out += ", ", AppendArg(out, v->Y), out += ", ";
  AppendArg(out, v->Width), out += ", ", AppendArg(out, v->Height), out += ", ";
  AppendArg(out, v->MinZ), out += ", ", AppendArg(out, v->MaxZ);
  out += '}';
}
inline void AppendArg(std::string& out, const D3DMATRIX* m) {
  if (!m) {
    out += "NULL";
    return;
  }
  out += '{';
  for (int i = 0; i < 16; ++i) {
    if (i) out += ", ";
    AppendArg(out, m->m[i / 4][i % 4]);
  }
  out += '}';
}

template <class... A>
std::string Args(const A&... args) {
  std::string out;
  bool first = true;
  ((out += first ? "" : ", ", first = false, AppendArg(out, args)), ...);
  return out;
}

ZORAL_API bool CallLogOn();
ZORAL_API void LogCall(std::string entry);

// Calls the layer makes inside a call (D3DX on the device) are neither logged
// nor failed by fault rules: the log and the rules are about what the caller
// asks for.
inline int& CallDepth() {
  thread_local int depth = 0;
  return depth;
}
struct NestedCall {
  NestedCall() { ++CallDepth(); }
  ~NestedCall() { --CallDepth(); }
  NestedCall(const NestedCall&) = delete;
  NestedCall& operator=(const NestedCall&) = delete;
};

// Runs one named call: logs it (`args` gives its arguments), asks the fault
// rules (by `call` and `subject`), then runs `body`.
template <class ArgsFn, class Body>
HRESULT Call(std::string_view call, std::string_view subject, ArgsFn&& args, Body&& body) {
  if (CallDepth() == 0) {
    if (CallLogOn()) LogCall(std::string(call) + "(" + args() + ")");
    if (auto code = platform::fault::Take(call, subject)) return *code;
  }
  NestedCall nested;
  try {
    return body();
  } catch (const D3DError& e) {
    return e.hr();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// A Direct3D or D3DX object of the layer, counted while it lives.
class Tracked {
 public:
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

 protected:
  Tracked();
  ~Tracked();
};

}  // namespace platform::d3d9
