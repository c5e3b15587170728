#pragma once
// The timeline object: creates nodes and holds the groups in the order they
// were added (group 0 first).
#include <vector>

#include "platform/des/TimelineNode.h"

namespace platform::des {

class Timeline final : public com::LayerObject<IAMTimeline> {
 public:
  // The timeline behind an IAMTimeline; null for any other object.
  static Timeline* From(IAMTimeline* timeline) { return dynamic_cast<Timeline*>(timeline); }

  const std::vector<NodePtr>& groups() const { return groups_; }
  double defaultFps() const { return defaultFps_; }

  STDMETHODIMP CreateEmptyNode(IAMTimelineObj** ppObj, TIMELINE_MAJOR_TYPE Type) override;
  STDMETHODIMP AddGroup(IAMTimelineObj* pGroup) override;
  STDMETHODIMP GetGroup(IAMTimelineObj** ppGroup, LONG WhichGroup) override;
  STDMETHODIMP GetGroupCount(LONG* pCount) override;
  STDMETHODIMP SetDefaultFPS(double FPS) override;
  STDMETHODIMP GetDefaultFPS(double* pFPS) override;

 private:
  std::vector<NodePtr> groups_;
  double defaultFps_ = 15.0;
};

// A new node of `kind` that is in no timeline yet.
HRESULT CreateNode(TIMELINE_MAJOR_TYPE kind, REFIID riid, void** ppv);

}  // namespace platform::des
