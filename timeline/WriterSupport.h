#pragma once
// Helpers shared by the writers into the editing timeline. A node's write ends
// at its first failed call and returns that call's HRESULT.
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/atl/atl.h"

#define DESTL_RETURN_IF_FAILED(expr)                  \
  do {                                                \
    if (const HRESULT hr_ = (expr); FAILED(hr_)) return hr_; \
  } while (0)

namespace destl {

// Asks `from` for interface Q; `out` must be empty.
template <class Q>
HRESULT Query(IUnknown* from, CComPtr<Q>& out) {
  if (!from) return E_POINTER;
  return from->QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(&out));
}

// A time in 100-ns units truncated toward zero. Values out of the 64-bit range
// saturate and NaN gives 0, so that odd host formats cannot make the conversion
// undefined.
inline REFERENCE_TIME TruncateToRefTime(double units) {
  if (std::isnan(units)) return 0;
  constexpr double kLimit = 9.2233720368547748e18;  // 2^63
  if (units >= kLimit) return std::numeric_limits<REFERENCE_TIME>::max();
  if (units <= -kLimit) return std::numeric_limits<REFERENCE_TIME>::min();
  return static_cast<REFERENCE_TIME>(units);
}

}  // namespace destl
