#pragma once
// The border of every method of the layer's editing-services objects: the
// fault rule for the call first, then the body with allocation failures turned
// into E_OUTOFMEMORY.
#include <new>
#include <string_view>

#include "platform/base/fault.h"
#include "platform/base/hresult.h"

namespace platform::des {

template <class Body>
HRESULT Guarded(std::string_view call, std::string_view subject, Body&& body) {
  if (auto code = platform::fault::Take(call, subject)) return *code;
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace platform::des
