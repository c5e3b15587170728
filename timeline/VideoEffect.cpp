/*
 * Writes one effect or transition node. Write creates an empty node of the kind the parameter set
 * asks for and attaches it to the target. ApplyParam then reads the output group's frame rate,
 * sets the node's times and class id, and hands the node to the set. A failure after attaching
 * leaves the node on the target with no properties. Copies own clones of the set.
 */
#include "timeline/VideoEffect.h"

#include "timeline/StringUtil.h"
#include "timeline/WriterSupport.h"

namespace destl {

VideoEffect::VideoEffect(const VideoEffect& other)
    : TLObject(other),
      start_(other.start_),
      stop_(other.stop_),
      param_(other.param_ ? other.param_->Clone() : nullptr),
      swapInputs_(other.swapInputs_) {}

VideoEffect& VideoEffect::operator=(const VideoEffect& other) {
  // Builds a clone-holding temporary with the copy constructor, then move-assigns it;
  // self-assignment is skipped.
  if (this != &other) *this = VideoEffect(other);
  return *this;
}

VideoEffect::~VideoEffect() = default;

bool VideoEffect::SetParam(const EffectParam& param) { return SetParam(param.Clone()); }

bool VideoEffect::SetParam(std::unique_ptr<EffectParam> param) {
  param_ = std::move(param);
  return true;
}

HRESULT VideoEffect::Write(IAMTimeline* timeline, IUnknown* target, const WriteOptions* options) const {
  if (!timeline) return E_POINTER;
  if (!param_) return E_FAIL;
  CComPtr<IAMTimelineObj> host;
  Query(target, host);

  CComPtr<IAMTimelineObj> node;
  if (param_->IsTransition()) {
    DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_TRANSITION));
    CComPtr<IAMTimelineTransable> transable;
    DESTL_RETURN_IF_FAILED(Query(target, transable));
    DESTL_RETURN_IF_FAILED(transable->TransAdd(node));
    CComPtr<IAMTimelineTrans> transition;
    // Swapping is applied only when the node gives IAMTimelineTrans; if the query fails, the
    // transition keeps its default direction and no error is returned.
    if (swapInputs_ && SUCCEEDED(Query(node, transition))) transition->SetSwapInputs(TRUE);
  } else {
    DESTL_RETURN_IF_FAILED(timeline->CreateEmptyNode(&node, TIMELINE_MAJOR_TYPE_EFFECT));
    CComPtr<IAMTimelineEffectable> effectable;
    DESTL_RETURN_IF_FAILED(Query(target, effectable));
    // A priority of -1 adds the effect after those already on the target.
    DESTL_RETURN_IF_FAILED(effectable->EffectInsBefore(node, -1));
  }
  return ApplyParam(timeline, host, node, options);
}

HRESULT VideoEffect::ApplyParam(IAMTimeline* timeline, IAMTimelineObj* host, IAMTimelineObj* node,
                                const WriteOptions* options) const {
  if (!node) return E_POINTER;
  if (!param_) return E_FAIL;
  // The output group must be readable before any property is written.
  CComPtr<IAMTimelineGroup> group;
  // Reading the group and its frame rate first means a failure here returns before SetStartStop or
  // any property write.
  DESTL_RETURN_IF_FAILED(OutputGroup(timeline, group));
  double fps = 0;
  DESTL_RETURN_IF_FAILED(group->GetOutputFPS(&fps));

  // Seconds become 100-ns units, e.g. 9.5 s gives 95,000,000.
  DESTL_RETURN_IF_FAILED(node->SetStartStop(SecondsToRefTime(start_), SecondsToRefTime(stop_)));
  const CComBSTR clsid = param_->GetCLSID();
  // An empty class id leaves the node without a sub-object; a malformed one fails here, after the
  // node is attached.
  if (clsid.Length() > 0) DESTL_RETURN_IF_FAILED(node->SetSubObjectGUIDB(clsid));
  return param_->ApplyWithOptions(timeline, host, node, options);
}

}  // namespace destl
