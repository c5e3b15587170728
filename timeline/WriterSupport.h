#pragma once
// Helpers shared by the writers into the editing timeline. A node's write ends
// at its first failed call and returns that call's HRESULT.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/atl/atl.h"
#include "platform/des/des.h"

#define DESTL_RETURN_IF_FAILED(expr)                         \
  do {                                                       \
    if (const HRESULT hr_ = (expr); FAILED(hr_)) return hr_; \
  } while (0)

namespace destl {

// Asks `from` for interface Q; `out` must be empty.
template <class Q>
HRESULT Query(IUnknown* from, CComPtr<Q>& out) {
  if (!from) return E_POINTER;
  return from->QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(&out));
}

// Group 0 of the timeline, from which writers read the output format.
inline HRESULT OutputGroup(IAMTimeline* timeline, CComPtr<IAMTimelineGroup>& group) {
  if (!timeline) return E_POINTER;
  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->GetGroup(&node, 0));
  return Query(node, group);
}

// A media type that a call filled, freed with the holder.
struct FilledMediaType {
  AM_MEDIA_TYPE mt{};
  FilledMediaType() = default;
  FilledMediaType(const FilledMediaType&) = delete;
  FilledMediaType& operator=(const FilledMediaType&) = delete;
  ~FilledMediaType() { FreeMediaType(mt); }
};

// The video format of a media type, when it carries a full video format block.
inline std::optional<VIDEOINFOHEADER> VideoInfoOf(const AM_MEDIA_TYPE& mt) {
  if (mt.formattype != FORMAT_VideoInfo || !mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER)) return std::nullopt;
  VIDEOINFOHEADER info;
  std::memcpy(&info, mt.pbFormat, sizeof info);
  return info;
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
