#pragma once
// One node of an editing timeline: group, composition, track, source, effect or
// transition. All kinds share this class; each answers only the interfaces of
// its kind (see Offers). A parent holds its children; a child knows its parent
// only while the parent lives (the parent detaches its children when it goes),
// so nodes that outlive their timeline never point at freed parents.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/LayerObject.h"
#include "platform/des/Guarded.h"
#include "platform/des/TimelineView.h"

namespace platform::des {

class TimelineNode;
using NodePtr = com::ComRef<TimelineNode>;

class TimelineNode final
    : public com::LayerObject<IAMTimelineObj, IAMTimelineGroup, IAMTimelineComp, IAMTimelineVirtualTrack,
                              IAMTimelineTrack, IAMTimelineSrc, IAMTimelineEffectable, IAMTimelineEffect,
                              IAMTimelineTransable, IAMTimelineTrans> {
 public:
  explicit TimelineNode(TIMELINE_MAJOR_TYPE kind);
  ~TimelineNode() override;

  static bool IsKind(LONG type);
  // "GROUP", "COMPOSITE", ...: the subject of this node's fault rules.
  static std::string_view KindName(TIMELINE_MAJOR_TYPE kind);
  // The node behind a node interface; null for anything else.
  static TimelineNode* From(IAMTimelineObj* obj);

  // Groups: marks the group as added to a timeline (once only).
  bool AdoptAsGroup();

  // ---- Read-back
  const NodeFields& fields() const { return f_; }
  IPropertySetter* propertySetter() const { return setter_.get(); }
  const std::vector<NodePtr>& layers() const { return layers_; }
  const std::vector<NodePtr>& sources() const { return sources_; }
  const std::vector<NodePtr>& effects() const { return effects_; }
  const std::vector<NodePtr>& transitions() const { return transitions_; }

  // ---- IAMTimelineObj
  STDMETHODIMP GetStartStop(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) override;
  STDMETHODIMP GetStartStop2(REFTIME* pStart, REFTIME* pStop) override;
  STDMETHODIMP SetStartStop(REFERENCE_TIME Start, REFERENCE_TIME Stop) override;
  STDMETHODIMP SetStartStop2(REFTIME Start, REFTIME Stop) override;
  STDMETHODIMP GetPropertySetter(IPropertySetter** ppSetter) override;
  STDMETHODIMP SetPropertySetter(IPropertySetter* pSetter) override;
  STDMETHODIMP SetSubObjectGUID(GUID newVal) override;
  STDMETHODIMP SetSubObjectGUIDB(BSTR newVal) override;
  STDMETHODIMP GetSubObjectGUID(GUID* pVal) override;
  STDMETHODIMP GetSubObjectGUIDB(BSTR* pVal) override;
  STDMETHODIMP GetTimelineType(TIMELINE_MAJOR_TYPE* pVal) override;
  STDMETHODIMP GetUserID(LONG* pVal) override;
  STDMETHODIMP SetUserID(LONG newVal) override;
  STDMETHODIMP GetGroupIBelongTo(IAMTimelineGroup** ppGroup) override;

  // ---- IAMTimelineGroup
  STDMETHODIMP GetMediaType(AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* pmt) override;
  STDMETHODIMP SetOutputFPS(double FPS) override;
  STDMETHODIMP GetOutputFPS(double* pFPS) override;
  STDMETHODIMP SetGroupName(BSTR pGroupName) override;
  STDMETHODIMP GetGroupName(BSTR* pGroupName) override;
  STDMETHODIMP SetPreviewMode(BOOL fPreview) override;
  STDMETHODIMP GetPreviewMode(BOOL* pfPreview) override;
  STDMETHODIMP GetOutputBuffering(INT* pnBuffer) override;
  STDMETHODIMP SetOutputBuffering(INT nBuffer) override;

  // ---- IAMTimelineComp
  STDMETHODIMP VTrackInsBefore(IAMTimelineObj* pVirtualTrack, LONG Priority) override;
  STDMETHODIMP VTrackGetCount(LONG* pVal) override;
  STDMETHODIMP GetVTrack(IAMTimelineObj** ppVirtualTrack, LONG Which) override;
  STDMETHODIMP GetCountOfType(LONG* pVal, LONG* pValWithComps, TIMELINE_MAJOR_TYPE MajorType) override;
  STDMETHODIMP GetRecursiveLayerOfType(IAMTimelineObj** ppVirtualTrack, LONG WhichLayer,
                                       TIMELINE_MAJOR_TYPE Type) override;
  STDMETHODIMP GetNextVTrack(IAMTimelineObj* pVirtualTrack, IAMTimelineObj** ppNextVirtualTrack) override;

  // ---- IAMTimelineVirtualTrack
  STDMETHODIMP TrackGetPriority(LONG* pPriority) override;

  // ---- IAMTimelineTrack
  STDMETHODIMP SrcAdd(IAMTimelineObj* pSource) override;
  STDMETHODIMP GetNextSrc(IAMTimelineObj** ppSrc, REFERENCE_TIME* pInOut) override;
  STDMETHODIMP GetSourcesCount(LONG* pVal) override;

  // ---- IAMTimelineSrc
  STDMETHODIMP GetMediaTimes(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) override;
  STDMETHODIMP GetMediaTimes2(REFTIME* pStart, REFTIME* pStop) override;
  STDMETHODIMP SetMediaTimes(REFERENCE_TIME Start, REFERENCE_TIME Stop) override;
  STDMETHODIMP SetMediaTimes2(REFTIME Start, REFTIME Stop) override;
  STDMETHODIMP GetMediaName(BSTR* pVal) override;
  STDMETHODIMP SetMediaName(BSTR newVal) override;

  // ---- IAMTimelineEffectable
  STDMETHODIMP EffectInsBefore(IAMTimelineObj* pFX, LONG priority) override;
  STDMETHODIMP EffectGetCount(LONG* pCount) override;
  STDMETHODIMP GetEffect(IAMTimelineObj** ppFx, LONG Which) override;

  // ---- IAMTimelineEffect
  STDMETHODIMP EffectGetPriority(LONG* pVal) override;

  // ---- IAMTimelineTransable
  STDMETHODIMP TransAdd(IAMTimelineObj* pTrans) override;
  STDMETHODIMP TransGetCount(LONG* pCount) override;
  STDMETHODIMP GetNextTrans(IAMTimelineObj** ppTrans, REFERENCE_TIME* pInOut) override;

  // ---- IAMTimelineTrans
  STDMETHODIMP GetSwapInputs(BOOL* pVal) override;
  STDMETHODIMP SetSwapInputs(BOOL pVal) override;

 protected:
  bool Offers(REFIID riid) const override;

 private:
  bool Is(TIMELINE_MAJOR_TYPE kind) const { return kind_ == kind; }
  bool IsComposition() const { return Is(TIMELINE_MAJOR_TYPE_COMPOSITE) || Is(TIMELINE_MAJOR_TYPE_GROUP); }
  // Consults the fault rule `call` for this node, then runs `body` with
  // exceptions turned into HRESULTs.
  template <class Body>
  HRESULT Guarded(std::string_view call, Body&& body);
  // Takes `child` (which must be of kind `kind` and not placed yet) under this node.
  HRESULT Adopt(IAMTimelineObj* obj, TIMELINE_MAJOR_TYPE kind, TimelineNode*& child);
  void Place(std::vector<NodePtr>& list, std::vector<NodePtr>::iterator at, TimelineNode* child);
  // Inserts before the entry of `priority`; -1 or a priority past the end appends.
  HRESULT InsertAt(std::vector<NodePtr>& list, TimelineNode* child, LONG priority);
  // This node's position in its parent's list, -1 when absent.
  LONG IndexIn(const std::vector<NodePtr>& siblings) const;
  bool TransitionFits(const TimelineNode* trans, REFERENCE_TIME start, REFERENCE_TIME stop) const;
  void SortByStart(std::vector<NodePtr>& nodes);
  void CollectLayers(TIMELINE_MAJOR_TYPE type, std::vector<TimelineNode*>& out);
  LONG CountBelow(TIMELINE_MAJOR_TYPE type) const;
  LONG CompositionsBelow() const;
  HRESULT ChangeTimes(REFERENCE_TIME start, REFERENCE_TIME stop);
  static HRESULT NextByStart(const std::vector<NodePtr>& nodes, IAMTimelineObj** pp, REFERENCE_TIME* pInOut);
  static HRESULT Hand(TimelineNode* node, IAMTimelineObj** pp);

  const TIMELINE_MAJOR_TYPE kind_;
  TimelineNode* parent_ = nullptr;  // cleared by the parent when it goes
  bool placed_ = false;             // inserted somewhere (a node is inserted once)
  NodeFields f_;
  com::ComRef<IPropertySetter> setter_;

  std::vector<NodePtr> layers_;       // compositions and groups: bottom layer first
  std::vector<NodePtr> sources_;      // tracks: in start order
  std::vector<NodePtr> effects_;      // in priority order
  std::vector<NodePtr> transitions_;  // in start order
};

template <class Body>
HRESULT TimelineNode::Guarded(std::string_view call, Body&& body) {
  return des::Guarded(call, KindName(kind_), std::forward<Body>(body));
}

// Seconds to 100 ns units, rounded to the nearest unit (halves away from zero).
REFERENCE_TIME SecondsToUnits(REFTIME seconds);
inline REFTIME UnitsToSeconds(REFERENCE_TIME units) { return static_cast<REFTIME>(units) / 1e7; }

}  // namespace platform::des
