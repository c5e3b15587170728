#pragma once
// Helpers shared by the writers into the editing timeline. A node's write ends
// at its first failed call and returns that call's HRESULT.
#include <cstring>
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

}  // namespace destl
