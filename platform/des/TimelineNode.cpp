/*
 * Implements the per-node properties of every timeline node kind: start and stop times, the
 * property setter, the sub-object GUID, user id, group settings, source media times and name, and
 * the transition swap flag. Times arrive either in 100 ns units or in seconds; the seconds forms
 * are range-checked by FitTheClock and converted with SecondsToUnits. Every time change goes
 * through ChangeTimes, which keeps the parent's source and transition lists in start order and
 * keeps a parent's transitions from overlapping. Offers decides which interfaces each kind
 * answers, and Hand passes a node out as IAMTimelineObj with a new reference.
 */
#include "platform/des/TimelineNode.h"

#include <cmath>

#include "platform/com/com.h"

namespace platform::des {

// Example: 1.5 s becomes 15,000,000 units and -0.25 s becomes -2,500,000; callers run FitTheClock
// first so llround always gets an in-range value.
REFERENCE_TIME SecondsToUnits(REFTIME seconds) { return std::llround(seconds * 1e7); }

namespace {

// Whether both times, in 100 ns units, fit the 64-bit clock: finite, and
// within its range, beyond which llround's result is unspecified (a time past
// it would come back as the clock's earliest instant).
bool FitTheClock(REFTIME a, REFTIME b) {
  // 2^63 itself is one past the largest 64-bit value, hence the strict upper bound below while
  // -2^63 is allowed.
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  auto fits = [&](REFTIME seconds) {
    const double units = seconds * 1e7;
    return units >= -kLimit && units < kLimit;  // false for NaN
  };
  return fits(a) && fits(b);
}

// A null BSTR reads as empty; the length comes from SysStringLen, so embedded nulls are kept.
std::u16string FromBstr(BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }

HRESULT ToBstr(const std::u16string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  // A failed allocation leaves *out null and reports E_OUTOFMEMORY.
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The fields carry the same kind so that read-back through fields() sees it.
TimelineNode::TimelineNode(TIMELINE_MAJOR_TYPE kind) : kind_(kind) { f_.type = kind; }

TimelineNode::~TimelineNode() {
  // Only direct children are detached; grandchildren still point at their own parent, which lives
  // as long as something holds it.
  for (auto* list : {&layers_, &sources_, &effects_, &transitions_})
    for (auto& child : *list) child->parent_ = nullptr;
}

// Takes a LONG so any caller value can be checked before it is trusted as a kind.
bool TimelineNode::IsKind(LONG type) {
  switch (type) {
    case TIMELINE_MAJOR_TYPE_COMPOSITE:
    case TIMELINE_MAJOR_TYPE_TRACK:
    case TIMELINE_MAJOR_TYPE_SOURCE:
    case TIMELINE_MAJOR_TYPE_TRANSITION:
    case TIMELINE_MAJOR_TYPE_EFFECT:
    case TIMELINE_MAJOR_TYPE_GROUP:
      return true;
  }
  return false;
}

std::string_view TimelineNode::KindName(TIMELINE_MAJOR_TYPE kind) {
  switch (kind) {
    case TIMELINE_MAJOR_TYPE_COMPOSITE: return "COMPOSITE";
    case TIMELINE_MAJOR_TYPE_TRACK: return "TRACK";
    case TIMELINE_MAJOR_TYPE_SOURCE: return "SOURCE";
    case TIMELINE_MAJOR_TYPE_TRANSITION: return "TRANSITION";
    case TIMELINE_MAJOR_TYPE_EFFECT: return "EFFECT";
    case TIMELINE_MAJOR_TYPE_GROUP: return "GROUP";
  }
  // Unknown kinds fall through to the empty name.
  return "";
}

TimelineNode* TimelineNode::From(IAMTimelineObj* obj) { return dynamic_cast<TimelineNode*>(obj); }

bool TimelineNode::AdoptAsGroup() {
  // Refuses a node that is not a group or is already placed, so a group joins at most one
  // timeline.
  if (!Is(TIMELINE_MAJOR_TYPE_GROUP) || placed_) return false;
  placed_ = true;
  return true;
}

// Worked table: a group answers Group, Comp, Effectable and Transable; a composite answers Comp,
// VirtualTrack, Effectable and Transable; a track answers VirtualTrack, Track, Effectable and
// Transable; a source answers Src and Effectable; an effect only Effect; a transition only Trans;
// every kind also answers IAMTimelineObj.
bool TimelineNode::Offers(REFIID riid) const {
  if (riid == IID_IAMTimelineObj) return true;
  const bool comp = IsComposition();
  const bool track = Is(TIMELINE_MAJOR_TYPE_TRACK);
  const bool source = Is(TIMELINE_MAJOR_TYPE_SOURCE);
  if (riid == IID_IAMTimelineGroup) return Is(TIMELINE_MAJOR_TYPE_GROUP);
  if (riid == IID_IAMTimelineComp) return comp;
  if (riid == IID_IAMTimelineVirtualTrack) return track || Is(TIMELINE_MAJOR_TYPE_COMPOSITE);
  if (riid == IID_IAMTimelineTrack) return track;
  if (riid == IID_IAMTimelineSrc) return source;
  if (riid == IID_IAMTimelineEffectable) return comp || track || source;
  if (riid == IID_IAMTimelineTransable) return comp || track;
  if (riid == IID_IAMTimelineEffect) return Is(TIMELINE_MAJOR_TYPE_EFFECT);
  if (riid == IID_IAMTimelineTrans) return Is(TIMELINE_MAJOR_TYPE_TRANSITION);
  return false;
}

HRESULT TimelineNode::Hand(TimelineNode* node, IAMTimelineObj** pp) {
  // The implicit conversion picks the IAMTimelineObj base out of the node's many interfaces;
  // callers must have checked pp, as Hand does not.
  IAMTimelineObj* obj = node;
  obj->AddRef();
  *pp = obj;
  return S_OK;
}

// ---- IAMTimelineObj

STDMETHODIMP TimelineNode::GetStartStop(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) {
  if (!pStart || !pStop) return E_POINTER;
  *pStart = f_.start;
  *pStop = f_.stop;
  return S_OK;
}

STDMETHODIMP TimelineNode::GetStartStop2(REFTIME* pStart, REFTIME* pStop) {
  return Guarded("IAMTimelineObj::GetStartStop2", [&] {
    if (!pStart || !pStop) return E_POINTER;
    *pStart = UnitsToSeconds(f_.start);
    *pStop = UnitsToSeconds(f_.stop);
    return S_OK;
  });
}

HRESULT TimelineNode::ChangeTimes(REFERENCE_TIME start, REFERENCE_TIME stop) {
  // Equal start and stop is allowed, giving a zero-length span.
  if (stop < start) return E_INVALIDARG;
  // The overlap check runs before anything is stored, so a refused change leaves the old times in
  // place.
  if (Is(TIMELINE_MAJOR_TYPE_TRANSITION) && parent_ && !parent_->TransitionFits(this, start, stop))
    return E_INVALIDARG;
  f_.start = start;
  f_.stop = stop;
  // Re-sorting keeps the parent's lists in start order, which SrcAdd's binary search and
  // NextByStart's forward walk rely on.
  if (parent_ && Is(TIMELINE_MAJOR_TYPE_SOURCE)) parent_->SortByStart(parent_->sources_);
  if (parent_ && Is(TIMELINE_MAJOR_TYPE_TRANSITION)) parent_->SortByStart(parent_->transitions_);
  return S_OK;
}

STDMETHODIMP TimelineNode::SetStartStop(REFERENCE_TIME Start, REFERENCE_TIME Stop) {
  return Guarded("IAMTimelineObj::SetStartStop", [&] { return ChangeTimes(Start, Stop); });
}

STDMETHODIMP TimelineNode::SetStartStop2(REFTIME Start, REFTIME Stop) {
  return Guarded("IAMTimelineObj::SetStartStop2", [&] {
    // Checked before conversion because llround's result is unspecified out of range.
    if (!FitTheClock(Start, Stop)) return E_INVALIDARG;
    return ChangeTimes(SecondsToUnits(Start), SecondsToUnits(Stop));
  });
}

STDMETHODIMP TimelineNode::GetPropertySetter(IPropertySetter** ppSetter) {
  if (!ppSetter) return E_POINTER;
  *ppSetter = setter_.get();
  // With no setter the call still succeeds and hands back null.
  if (*ppSetter) (*ppSetter)->AddRef();
  return S_OK;
}

STDMETHODIMP TimelineNode::SetPropertySetter(IPropertySetter* pSetter) {
  return Guarded("IAMTimelineObj::SetPropertySetter", [&] {
    // The node keeps its own reference, so the setter stays alive after the caller releases it.
    setter_ = com::ComRef<IPropertySetter>::Share(pSetter);
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::SetSubObjectGUID(GUID newVal) {
  return Guarded("IAMTimelineObj::SetSubObjectGUID", [&] {
    f_.subObject = newVal;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::SetSubObjectGUIDB(BSTR newVal) {
  return Guarded("IAMTimelineObj::SetSubObjectGUIDB", [&] {
    GUID parsed;
    // On a parse failure the previous GUID is kept and CO_E_CLASSSTRING is returned.
    if (!ParseGuid(std::u16string_view(FromBstr(newVal)), parsed)) return CO_E_CLASSSTRING;
    f_.subObject = parsed;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::GetSubObjectGUID(GUID* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = f_.subObject;
  return S_OK;
}

STDMETHODIMP TimelineNode::GetSubObjectGUIDB(BSTR* pVal) { return ToBstr(GuidToWide(f_.subObject), pVal); }

STDMETHODIMP TimelineNode::GetTimelineType(TIMELINE_MAJOR_TYPE* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = kind_;
  return S_OK;
}

STDMETHODIMP TimelineNode::GetUserID(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = f_.userId;
  return S_OK;
}

STDMETHODIMP TimelineNode::SetUserID(LONG newVal) {
  return Guarded("IAMTimelineObj::SetUserID", [&] {
    f_.userId = newVal;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::GetGroupIBelongTo(IAMTimelineGroup** ppGroup) {
  if (!ppGroup) return E_POINTER;
  *ppGroup = nullptr;
  TimelineNode* node = this;
  while (node && !node->Is(TIMELINE_MAJOR_TYPE_GROUP)) node = node->parent_;
  if (!node) return E_FAIL;
  IAMTimelineGroup* group = node;
  group->AddRef();
  *ppGroup = group;
  return S_OK;
}

// ---- IAMTimelineGroup

STDMETHODIMP TimelineNode::GetMediaType(AM_MEDIA_TYPE* pmt) {
  return Guarded("IAMTimelineGroup::GetMediaType", [&] {
    if (!pmt) return E_POINTER;
    return f_.mediaType.CopyTo(pmt);
  });
}

STDMETHODIMP TimelineNode::SetMediaType(AM_MEDIA_TYPE* pmt) {
  return Guarded("IAMTimelineGroup::SetMediaType", [&] {
    if (!pmt) return E_POINTER;
    // A format size with no format block is refused; a zero size with a null block is accepted.
    if (pmt->cbFormat > 0 && !pmt->pbFormat) return E_INVALIDARG;
    f_.mediaType = MediaType(*pmt);
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::SetOutputFPS(double FPS) {
  return Guarded("IAMTimelineGroup::SetOutputFPS", [&] {
    // Same rule as the timeline's default rate: zero, negatives, NaN and infinity are refused.
    if (!(FPS > 0) || !std::isfinite(FPS)) return E_INVALIDARG;
    f_.outputFps = FPS;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::GetOutputFPS(double* pFPS) {
  return Guarded("IAMTimelineGroup::GetOutputFPS", [&] {
    if (!pFPS) return E_POINTER;
    *pFPS = f_.outputFps;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::SetGroupName(BSTR pGroupName) {
  f_.groupName = FromBstr(pGroupName);
  return S_OK;
}

STDMETHODIMP TimelineNode::GetGroupName(BSTR* pGroupName) { return ToBstr(f_.groupName, pGroupName); }

STDMETHODIMP TimelineNode::SetPreviewMode(BOOL fPreview) {
  return Guarded("IAMTimelineGroup::SetPreviewMode", [&] {
    // Any nonzero BOOL is stored as true and read back as TRUE.
    f_.previewMode = fPreview != FALSE;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::GetPreviewMode(BOOL* pfPreview) {
  if (!pfPreview) return E_POINTER;
  *pfPreview = f_.previewMode ? TRUE : FALSE;
  return S_OK;
}

STDMETHODIMP TimelineNode::GetOutputBuffering(INT* pnBuffer) {
  if (!pnBuffer) return E_POINTER;
  *pnBuffer = f_.outputBuffering;
  return S_OK;
}

STDMETHODIMP TimelineNode::SetOutputBuffering(INT nBuffer) {
  return Guarded("IAMTimelineGroup::SetOutputBuffering", [&] {
    // Zero is accepted; only negative buffering is refused.
    if (nBuffer < 0) return E_INVALIDARG;
    f_.outputBuffering = nBuffer;
    return S_OK;
  });
}

// ---- IAMTimelineSrc

STDMETHODIMP TimelineNode::GetMediaTimes(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) {
  if (!pStart || !pStop) return E_POINTER;
  *pStart = f_.mediaStart;
  *pStop = f_.mediaStop;
  return S_OK;
}

STDMETHODIMP TimelineNode::GetMediaTimes2(REFTIME* pStart, REFTIME* pStop) {
  if (!pStart || !pStop) return E_POINTER;
  *pStart = UnitsToSeconds(f_.mediaStart);
  *pStop = UnitsToSeconds(f_.mediaStop);
  return S_OK;
}

STDMETHODIMP TimelineNode::SetMediaTimes(REFERENCE_TIME Start, REFERENCE_TIME Stop) {
  return Guarded("IAMTimelineSrc::SetMediaTimes", [&] {
    f_.mediaStart = Start;
    f_.mediaStop = Stop;
    return S_OK;
  });
}

STDMETHODIMP TimelineNode::SetMediaTimes2(REFTIME Start, REFTIME Stop) {
  // The clock check happens here, outside any guard; the fault rule that applies is
  // SetMediaTimes's, reached only once the check passes.
  if (!FitTheClock(Start, Stop)) return E_INVALIDARG;
  return SetMediaTimes(SecondsToUnits(Start), SecondsToUnits(Stop));
}

STDMETHODIMP TimelineNode::GetMediaName(BSTR* pVal) { return ToBstr(f_.mediaName, pVal); }

STDMETHODIMP TimelineNode::SetMediaName(BSTR newVal) {
  return Guarded("IAMTimelineSrc::SetMediaName", [&] {
    f_.mediaName = FromBstr(newVal);
    return S_OK;
  });
}

// ---- IAMTimelineTrans

STDMETHODIMP TimelineNode::GetSwapInputs(BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = f_.swapInputs ? TRUE : FALSE;
  return S_OK;
}

STDMETHODIMP TimelineNode::SetSwapInputs(BOOL pVal) {
  return Guarded("IAMTimelineTrans::SetSwapInputs", [&] {
    f_.swapInputs = pVal != FALSE;
    return S_OK;
  });
}

}  // namespace platform::des
