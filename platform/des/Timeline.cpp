/*
 * Implements the timeline object: it creates nodes of a checked kind, keeps the groups added to it
 * in insertion order and hands them out by index, and stores a default frame rate. Group adding
 * goes through the node's AdoptAsGroup, so one group node can join at most one timeline, once.
 */
#include "platform/des/Timeline.h"

#include <cmath>

namespace platform::des {

HRESULT CreateNode(TIMELINE_MAJOR_TYPE kind, REFIID riid, void** ppv) {
  return com::CreateLayerObject<TimelineNode>(nullptr, riid, ppv, kind);
}

STDMETHODIMP Timeline::CreateEmptyNode(IAMTimelineObj** ppObj, TIMELINE_MAJOR_TYPE Type) {
  // The kind name is the fault-rule subject; an unknown kind gives an empty name.
  return Guarded("IAMTimeline::CreateEmptyNode", TimelineNode::KindName(Type), [&] {
    if (!ppObj) return E_POINTER;
    *ppObj = nullptr;
    if (!TimelineNode::IsKind(Type)) return E_INVALIDARG;
    return CreateNode(Type, IID_IAMTimelineObj, reinterpret_cast<void**>(ppObj));
  });
}

STDMETHODIMP Timeline::AddGroup(IAMTimelineObj* pGroup) {
  return Guarded("IAMTimeline::AddGroup", "GROUP", [&] {
    if (!pGroup) return E_POINTER;
    TimelineNode* group = TimelineNode::From(pGroup);
    // AdoptAsGroup refuses non-groups and a group already added, so adding the same group a second
    // time fails here.
    if (!group || !group->AdoptAsGroup()) return E_INVALIDARG;
    groups_.push_back(NodePtr::Share(group));
    return S_OK;
  });
}

STDMETHODIMP Timeline::GetGroup(IAMTimelineObj** ppGroup, LONG WhichGroup) {
  return Guarded("IAMTimeline::GetGroup", "", [&] {
    if (!ppGroup) return E_POINTER;
    *ppGroup = nullptr;
    if (WhichGroup < 0 || static_cast<size_t>(WhichGroup) >= groups_.size()) return E_INVALIDARG;
    IAMTimelineObj* group = groups_[WhichGroup].get();
    // The caller receives its own reference; the timeline keeps its own in groups_.
    group->AddRef();
    *ppGroup = group;
    return S_OK;
  });
}

STDMETHODIMP Timeline::GetGroupCount(LONG* pCount) {
  return Guarded("IAMTimeline::GetGroupCount", "", [&] {
    if (!pCount) return E_POINTER;
    *pCount = static_cast<LONG>(groups_.size());
    return S_OK;
  });
}

STDMETHODIMP Timeline::SetDefaultFPS(double FPS) {
  return Guarded("IAMTimeline::SetDefaultFPS", "", [&] {
    // The negated test rejects zero, negatives and NaN alike, and isfinite rejects positive
    // infinity.
    if (!(FPS > 0) || !std::isfinite(FPS)) return E_INVALIDARG;
    defaultFps_ = FPS;
    return S_OK;
  });
}

STDMETHODIMP Timeline::GetDefaultFPS(double* pFPS) {
  if (!pFPS) return E_POINTER;
  *pFPS = defaultFps_;
  return S_OK;
}

}  // namespace platform::des
