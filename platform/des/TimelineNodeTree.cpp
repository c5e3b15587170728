// The structure of the timeline: layers of compositions, sources of tracks,
// effects and transitions, and the searches over them.
#include <algorithm>

#include "platform/des/TimelineNode.h"

namespace platform::des {

// Validates a node for insertion and returns it through child, but does not insert it; callers
// then call Place or InsertAt. Example of the loop: a root composite A holding track B, then B's
// owner asking to take A again walks B's chain up to A and is refused.
HRESULT TimelineNode::Adopt(IAMTimelineObj* obj, TIMELINE_MAJOR_TYPE kind, TimelineNode*& child) {
  if (!obj) return E_POINTER;
  child = From(obj);
  // A node already placed anywhere is refused, so one node never sits in two lists.
  if (!child || child->kind_ != kind || child->placed_) return E_INVALIDARG;
  // A node cannot go below itself.
  for (const TimelineNode* above = this; above; above = above->parent_)
    if (above == child) return E_INVALIDARG;
  return S_OK;
}

void TimelineNode::Place(std::vector<NodePtr>& list, std::vector<NodePtr>::iterator at, TimelineNode* child) {
  // The list entry holds the child, and the child's parent_ lets the parent detach it on
  // destruction.
  list.insert(at, NodePtr::Share(child));
  child->parent_ = this;
  child->placed_ = true;
}

HRESULT TimelineNode::InsertAt(std::vector<NodePtr>& list, TimelineNode* child, LONG priority) {
  // Values below -1 are refused; -1 itself means append.
  if (priority < -1) return E_INVALIDARG;
  // A priority past the last entry appends, like -1.
  bool append = priority == -1 || static_cast<size_t>(priority) >= list.size();
  // Example: in a list of three, priority 1 inserts at index 1 and the old entries 1 and 2 move to
  // 2 and 3; priority 7 appends at index 3.
  Place(list, append ? list.end() : list.begin() + priority, child);
  return S_OK;
}

LONG TimelineNode::IndexIn(const std::vector<NodePtr>& siblings) const {
  // Matches by pointer identity, so only this exact node counts.
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const NodePtr& s) { return s.get() == this; });
  return it == siblings.end() ? -1 : static_cast<LONG>(it - siblings.begin());
}

void TimelineNode::SortByStart(std::vector<NodePtr>& nodes) {
  // Stable, so nodes with equal starts keep their insertion order.
  std::stable_sort(nodes.begin(), nodes.end(), [](const NodePtr& a, const NodePtr& b) { return a->f_.start < b->f_.start; });
}

HRESULT TimelineNode::NextByStart(const std::vector<NodePtr>& nodes, IAMTimelineObj** pp, REFERENCE_TIME* pInOut) {
  // Finds the first node whose start is at or after *pInOut and moves *pInOut to its stop, so
  // repeated calls walk forward. Example: sources [0,10) and [10,20): 0 gives the first and 10, 10
  // gives the second and 20, and 20 gives S_FALSE. Nodes that start before *pInOut are skipped
  // even if they are still running.
  if (!pp || !pInOut) return E_POINTER;
  *pp = nullptr;
  for (const auto& node : nodes) {
    if (node->f_.start < *pInOut) continue;
    *pInOut = node->f_.stop;
    return Hand(node.get(), pp);
  }
  // No further node: S_FALSE, with *pp left null.
  return S_FALSE;
}

// ---- IAMTimelineComp

STDMETHODIMP TimelineNode::VTrackInsBefore(IAMTimelineObj* pVirtualTrack, LONG Priority) {
  return Guarded("IAMTimelineComp::VTrackInsBefore", [&] {
    if (!pVirtualTrack) return E_POINTER;
    TimelineNode* layer = From(pVirtualTrack);
    // The kind test is done first so that Adopt, given the layer's own kind, adds only the placed
    // and loop checks.
    if (!layer || (layer->kind_ != TIMELINE_MAJOR_TYPE_TRACK && layer->kind_ != TIMELINE_MAJOR_TYPE_COMPOSITE))
      return E_INVALIDARG;
    HRESULT hr = Adopt(pVirtualTrack, layer->kind_, layer);
    if (FAILED(hr)) return hr;
    // Priority 0 is the bottom layer, since layers_ is kept bottom first.
    return InsertAt(layers_, layer, Priority);
  });
}

STDMETHODIMP TimelineNode::VTrackGetCount(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = static_cast<LONG>(layers_.size());
  return S_OK;
}

STDMETHODIMP TimelineNode::GetVTrack(IAMTimelineObj** ppVirtualTrack, LONG Which) {
  if (!ppVirtualTrack) return E_POINTER;
  *ppVirtualTrack = nullptr;
  if (Which < 0 || static_cast<size_t>(Which) >= layers_.size()) return E_INVALIDARG;
  return Hand(layers_[Which].get(), ppVirtualTrack);
}

// Counts compositions and groups among the layers at every depth, not this node. Example: layers
// [track, C1 holding C2] give 1 for C1 plus 1 for C2, so 2.
LONG TimelineNode::CompositionsBelow() const {
  LONG count = 0;
  for (const auto& layer : layers_)
    if (layer->IsComposition()) count += layer->CompositionsBelow() + 1;
  return count;
}

// This node's own effects and transitions count only for those types; layers and sources are
// searched at every depth, but this node itself is never counted.
LONG TimelineNode::CountBelow(TIMELINE_MAJOR_TYPE type) const {
  LONG count = 0;
  if (type == TIMELINE_MAJOR_TYPE_EFFECT) count += static_cast<LONG>(effects_.size());
  if (type == TIMELINE_MAJOR_TYPE_TRANSITION) count += static_cast<LONG>(transitions_.size());
  for (const auto* list : {&layers_, &sources_})
    for (const auto& child : *list) count += (child->kind_ == type ? 1 : 0) + child->CountBelow(type);
  return count;
}

STDMETHODIMP TimelineNode::GetCountOfType(LONG* pVal, LONG* pValWithComps, TIMELINE_MAJOR_TYPE MajorType) {
  // Example: a group holding a track and a composite that holds another track, asked for TRACK,
  // counts 2; with compositions it adds the one composite plus 1 for this node, giving 4.
  return Guarded("IAMTimelineComp::GetCountOfType", [&] {
    if (!pVal || !pValWithComps) return E_POINTER;
    // Compositions are never counted in *pVal, only with the compositions.
    LONG count = MajorType == TIMELINE_MAJOR_TYPE_COMPOSITE || MajorType == TIMELINE_MAJOR_TYPE_GROUP
                     ? 0
                     : CountBelow(MajorType);
    *pVal = count;
    *pValWithComps = count + CompositionsBelow() + 1;
    return S_OK;
  });
}

// Depth first: each composition's matching layers come before the composition itself, and this
// node comes last. Compositions are collected whatever the type. Example: group G with layers [T1,
// C holding T2, T3] and type TRACK gives [T1, T2, C, T3, G].
void TimelineNode::CollectLayers(TIMELINE_MAJOR_TYPE type, std::vector<TimelineNode*>& out) {
  for (const auto& layer : layers_) {
    if (layer->IsComposition())
      layer->CollectLayers(type, out);
    else if (layer->kind_ == type)
      out.push_back(layer.get());
  }
  out.push_back(this);
}

STDMETHODIMP TimelineNode::GetRecursiveLayerOfType(IAMTimelineObj** ppVirtualTrack, LONG WhichLayer,
                                                   TIMELINE_MAJOR_TYPE Type) {
  return Guarded("IAMTimelineComp::GetRecursiveLayerOfType", [&] {
    if (!ppVirtualTrack) return E_POINTER;
    *ppVirtualTrack = nullptr;
    // Only tracks and composites can be asked for.
    if (Type != TIMELINE_MAJOR_TYPE_TRACK && Type != TIMELINE_MAJOR_TYPE_COMPOSITE) return E_INVALIDARG;
    std::vector<TimelineNode*> layers;
    CollectLayers(Type, layers);
    if (WhichLayer < 0 || static_cast<size_t>(WhichLayer) >= layers.size()) return E_INVALIDARG;
    return Hand(layers[WhichLayer], ppVirtualTrack);
  });
}

STDMETHODIMP TimelineNode::GetNextVTrack(IAMTimelineObj* pVirtualTrack, IAMTimelineObj** ppNextVirtualTrack) {
  return Guarded("IAMTimelineComp::GetNextVTrack", [&] {
    if (!ppNextVirtualTrack) return E_POINTER;
    *ppNextVirtualTrack = nullptr;
    // A null previous track means start at the bottom layer.
    size_t next = 0;
    if (pVirtualTrack) {
      TimelineNode* previous = From(pVirtualTrack);
      LONG at = previous ? previous->IndexIn(layers_) : -1;
      // A previous track that is not one of this node's layers is refused rather than treated as
      // the start.
      if (at < 0) return E_INVALIDARG;
      next = static_cast<size_t>(at) + 1;
    }
    // Past the top layer the walk ends with S_FALSE and a null result.
    if (next >= layers_.size()) return S_FALSE;
    return Hand(layers_[next].get(), ppNextVirtualTrack);
  });
}

// ---- IAMTimelineVirtualTrack

STDMETHODIMP TimelineNode::TrackGetPriority(LONG* pPriority) {
  if (!pPriority) return E_POINTER;
  *pPriority = parent_ ? IndexIn(parent_->layers_) : -1;
  return S_OK;
}

// ---- IAMTimelineTrack

STDMETHODIMP TimelineNode::SrcAdd(IAMTimelineObj* pSource) {
  return Guarded("IAMTimelineTrack::SrcAdd", [&] {
    TimelineNode* source = nullptr;
    HRESULT hr = Adopt(pSource, TIMELINE_MAJOR_TYPE_SOURCE, source);
    if (FAILED(hr)) return hr;
    // upper_bound puts the new source after any existing source with the same start, matching the
    // order SortByStart gives.
    auto at = std::upper_bound(sources_.begin(), sources_.end(), source->f_.start,
                               [](REFERENCE_TIME t, const NodePtr& s) { return t < s->f_.start; });
    Place(sources_, at, source);
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::GetNextSrc(IAMTimelineObj** ppSrc, REFERENCE_TIME* pInOut) {
  return NextByStart(sources_, ppSrc, pInOut);
}

STDMETHODIMP TimelineNode::GetSourcesCount(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = static_cast<LONG>(sources_.size());
  return S_OK;
}

// ---- IAMTimelineEffectable

STDMETHODIMP TimelineNode::EffectInsBefore(IAMTimelineObj* pFX, LONG priority) {
  return Guarded("IAMTimelineEffectable::EffectInsBefore", [&] {
    TimelineNode* effect = nullptr;
    HRESULT hr = Adopt(pFX, TIMELINE_MAJOR_TYPE_EFFECT, effect);
    if (FAILED(hr)) return hr;
    // Effects use the same priority rules as layers, 0 being the first effect.
    return InsertAt(effects_, effect, priority);
  });
}

STDMETHODIMP TimelineNode::EffectGetCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = static_cast<LONG>(effects_.size());
  return S_OK;
}

STDMETHODIMP TimelineNode::GetEffect(IAMTimelineObj** ppFx, LONG Which) {
  if (!ppFx) return E_POINTER;
  *ppFx = nullptr;
  if (Which < 0 || static_cast<size_t>(Which) >= effects_.size()) return E_INVALIDARG;
  return Hand(effects_[Which].get(), ppFx);
}

// ---- IAMTimelineEffect

STDMETHODIMP TimelineNode::EffectGetPriority(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = parent_ ? IndexIn(parent_->effects_) : -1;
  return S_OK;
}

// ---- IAMTimelineTransable

bool TimelineNode::TransitionFits(const TimelineNode* trans, REFERENCE_TIME start, REFERENCE_TIME stop) const {
  // Spans are half-open: [0,10) and [10,20) fit together, [0,10) and [5,15) do not. The transition
  // itself is skipped, so moving it is never blocked by its own old times.
  return std::none_of(transitions_.begin(), transitions_.end(), [&](const NodePtr& other) {
    return other.get() != trans && start < other->f_.stop && other->f_.start < stop;
  });
}

STDMETHODIMP TimelineNode::TransAdd(IAMTimelineObj* pTrans) {
  return Guarded("IAMTimelineTransable::TransAdd", [&] {
    TimelineNode* trans = nullptr;
    HRESULT hr = Adopt(pTrans, TIMELINE_MAJOR_TYPE_TRANSITION, trans);
    if (FAILED(hr)) return hr;
    // Checked before Place, so a refused transition stays unplaced and can be added elsewhere.
    if (!TransitionFits(trans, trans->f_.start, trans->f_.stop)) return E_INVALIDARG;
    Place(transitions_, transitions_.end(), trans);
    // Appending and then sorting puts the new transition at its start position.
    SortByStart(transitions_);
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::TransGetCount(LONG* pCount) {
  if (!pCount) return E_POINTER;
  *pCount = static_cast<LONG>(transitions_.size());
  return S_OK;
}

STDMETHODIMP TimelineNode::GetNextTrans(IAMTimelineObj** ppTrans, REFERENCE_TIME* pInOut) {
  // The same forward walk as GetNextSrc, over this node's transitions.
  return NextByStart(transitions_, ppTrans, pInOut);
}

}  // namespace platform::des
