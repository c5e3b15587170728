#include "timeline/Composition.h"

#include "timeline/WriterSupport.h"

namespace destl {

bool Composition::IsEmpty() const { return true; }

int Composition::Prepare() { return 0; }

HRESULT Composition::Write(IAMTimeline* timeline, IAMTimelineComp* parent, const WriteOptions*) const {
  if (!timeline || !parent) return E_POINTER;
  CComPtr<IAMTimelineObj> node;
  DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_COMPOSITE));
  if (userId_ != kNoUserId) node->SetUserID(userId_);
  DESTL_RETURN_IF_FAILED(parent->VTrackInsBefore(node, -1));
  CComPtr<IAMTimelineComp> self;
  DESTL_RETURN_IF_FAILED(Query(node, self));
  return S_OK;
}

}  // namespace destl
