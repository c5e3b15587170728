#pragma once
// The editing services: the timeline object model (timeline, groups,
// compositions, tracks, sources, effects, transitions), the property setter
// that carries an effect's timed values, and the media detector. The classes
// are the layer's own, registered in the process under the editing services'
// class ids, so CoCreateInstance finds them.
//
// Conventions kept from the editing services:
// - Each node is one COM object with one IAMTimelineObj identity; it answers the
//   interfaces of its kind only (a source answers IAMTimelineSrc and
//   IAMTimelineEffectable, a track IAMTimelineTrack, IAMTimelineVirtualTrack,
//   IAMTimelineEffectable and IAMTimelineTransable, ...).
// - Virtual tracks are kept in priority order: priority 0 is the bottom layer;
//   VTrackInsBefore(node, -1) appends a layer on top.
// - Enumerations (GetNextVTrack, GetNextSrc, GetNextTrans) give S_OK per item
//   and S_FALSE with a null pointer at the end.
// - Times are REFERENCE_TIME (100 ns units); the "2" forms take seconds. Seconds
//   become units by rounding to the nearest unit (halves away from zero).
// - Nodes are counted independently: a node outlives its parent and its
//   timeline safely (it is then simply detached).
//
// Fault injection (platform/base/fault.h): the calls the system's writers react
// to consult a rule named "<Interface>::<Method>" (for example
// "IAMTimeline::CreateEmptyNode", "IAMTimelineTrack::SrcAdd",
// "IAMTimelineGroup::GetMediaType", "IPropertySetter::AddProp"). The subject is
// the kind ("GROUP", "COMPOSITE", "TRACK", "SOURCE", "TRANSITION", "EFFECT") of
// the node called, for CreateEmptyNode the kind asked for, for AddGroup
// "GROUP", for the media detector's put_Filename the native path, else empty.
// SetMediaTimes2 goes through the rule of SetMediaTimes; SetStartStop2 and
// GetStartStop2 have rules of their own. A failed interface
// query is the rule "QueryInterface" (see platform/com/LayerObject.h).
#include "platform/com/oleauto.h"
#include "platform/des/mediatype.h"

enum TIMELINE_MAJOR_TYPE : LONG {
  TIMELINE_MAJOR_TYPE_COMPOSITE = 1,
  TIMELINE_MAJOR_TYPE_TRACK = 2,
  TIMELINE_MAJOR_TYPE_SOURCE = 4,
  TIMELINE_MAJOR_TYPE_TRANSITION = 8,
  TIMELINE_MAJOR_TYPE_EFFECT = 16,
  TIMELINE_MAJOR_TYPE_GROUP = 128,
};

// One property of a property setter and its values.
struct DEXTER_PARAM {
  BSTR Name;
  DISPID dispID;
  LONG nValues;
};

inline constexpr DWORD DEXTERF_JUMP = 0;
inline constexpr DWORD DEXTERF_INTERPOLATE = 1;

struct DEXTER_VALUE {
  VARIANT v;
  REFERENCE_TIME rt;  // relative to the start of the node
  DWORD dwInterp;     // DEXTERF_JUMP or DEXTERF_INTERPOLATE (ramp from the previous value)
};

struct IAMTimelineObj;
struct IAMTimelineGroup;

// Holds named, timed values for the transform of an effect, transition or
// source. AddProp copies the name and every value; a name may be added more
// than once and every addition is kept, in order.
struct ZORAL_API IPropertySetter : IUnknown {
  STDMETHOD(AddProp)(DEXTER_PARAM Param, DEXTER_VALUE* paValue) = 0;
  // Gives every property as task-memory arrays: one DEXTER_PARAM per AddProp and
  // all their values one after the other. Free them with FreeProps.
  STDMETHOD(GetProps)(LONG* pcParams, DEXTER_PARAM** paParam, DEXTER_VALUE** paValue) = 0;
  STDMETHOD(FreeProps)(LONG cParams, DEXTER_PARAM* paParam, DEXTER_VALUE* paValue) = 0;
  STDMETHOD(ClearProps)() = 0;
};

struct ZORAL_API IAMTimeline : IUnknown {
  STDMETHOD(CreateEmptyNode)(IAMTimelineObj** ppObj, TIMELINE_MAJOR_TYPE Type) = 0;
  // Adds a group that is in no timeline yet; the first group added is group 0.
  STDMETHOD(AddGroup)(IAMTimelineObj* pGroup) = 0;
  STDMETHOD(GetGroup)(IAMTimelineObj** ppGroup, LONG WhichGroup) = 0;
  STDMETHOD(GetGroupCount)(LONG* pCount) = 0;
  STDMETHOD(SetDefaultFPS)(double FPS) = 0;
  STDMETHOD(GetDefaultFPS)(double* pFPS) = 0;
};

struct ZORAL_API IAMTimelineObj : IUnknown {
  STDMETHOD(GetStartStop)(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) = 0;
  STDMETHOD(GetStartStop2)(REFTIME* pStart, REFTIME* pStop) = 0;
  // A stop before the start is refused (E_INVALIDARG). Effect and transition
  // times are relative to the object they sit on.
  STDMETHOD(SetStartStop)(REFERENCE_TIME Start, REFERENCE_TIME Stop) = 0;
  STDMETHOD(SetStartStop2)(REFTIME Start, REFTIME Stop) = 0;
  STDMETHOD(GetPropertySetter)(IPropertySetter** ppSetter) = 0;
  STDMETHOD(SetPropertySetter)(IPropertySetter* pSetter) = 0;
  STDMETHOD(SetSubObjectGUID)(GUID newVal) = 0;
  // The class id as braced text, hex digits of either case.
  STDMETHOD(SetSubObjectGUIDB)(BSTR newVal) = 0;
  STDMETHOD(GetSubObjectGUID)(GUID* pVal) = 0;
  STDMETHOD(GetSubObjectGUIDB)(BSTR* pVal) = 0;
  STDMETHOD(GetTimelineType)(TIMELINE_MAJOR_TYPE* pVal) = 0;
  STDMETHOD(GetUserID)(LONG* pVal) = 0;
  STDMETHOD(SetUserID)(LONG newVal) = 0;
  // The group above this node; E_FAIL when it is in no group (any more).
  STDMETHOD(GetGroupIBelongTo)(IAMTimelineGroup** ppGroup) = 0;
};

struct ZORAL_API IAMTimelineGroup : IUnknown {
  // Returns a deep copy (format block in task memory; free with FreeMediaType).
  STDMETHOD(GetMediaType)(AM_MEDIA_TYPE* pmt) = 0;
  // Stores a deep copy; a type without format block (audio major type alone) is accepted.
  STDMETHOD(SetMediaType)(AM_MEDIA_TYPE* pmt) = 0;
  STDMETHOD(SetOutputFPS)(double FPS) = 0;
  STDMETHOD(GetOutputFPS)(double* pFPS) = 0;
  STDMETHOD(SetGroupName)(BSTR pGroupName) = 0;
  STDMETHOD(GetGroupName)(BSTR* pGroupName) = 0;
  STDMETHOD(SetPreviewMode)(BOOL fPreview) = 0;
  STDMETHOD(GetPreviewMode)(BOOL* pfPreview) = 0;
  STDMETHOD(GetOutputBuffering)(INT* pnBuffer) = 0;
  STDMETHOD(SetOutputBuffering)(INT nBuffer) = 0;
};

struct ZORAL_API IAMTimelineComp : IUnknown {
  // Priority -1 (or one past the last layer or beyond) appends on top.
  STDMETHOD(VTrackInsBefore)(IAMTimelineObj* pVirtualTrack, LONG Priority) = 0;
  STDMETHOD(VTrackGetCount)(LONG* pVal) = 0;
  STDMETHOD(GetVTrack)(IAMTimelineObj** ppVirtualTrack, LONG Which) = 0;
  // Counts the nodes of a type below this composition, through nested
  // compositions. *pValWithComps adds the compositions, this one included; for
  // the composite type *pVal is 0.
  STDMETHOD(GetCountOfType)(LONG* pVal, LONG* pValWithComps, TIMELINE_MAJOR_TYPE MajorType) = 0;
  // The layers of a type (tracks or compositions) and the compositions, depth
  // first with children before their parent, so this composition comes last;
  // WhichLayer indexes that order (0 .. *pValWithComps - 1 of GetCountOfType).
  STDMETHOD(GetRecursiveLayerOfType)(IAMTimelineObj** ppVirtualTrack, LONG WhichLayer,
                                     TIMELINE_MAJOR_TYPE Type) = 0;
  // The layer after pVirtualTrack (the first for NULL), S_FALSE after the last.
  STDMETHOD(GetNextVTrack)(IAMTimelineObj* pVirtualTrack, IAMTimelineObj** ppNextVirtualTrack) = 0;
};

struct ZORAL_API IAMTimelineVirtualTrack : IUnknown {
  // The layer's priority in its composition; -1 when it is in none.
  STDMETHOD(TrackGetPriority)(LONG* pPriority) = 0;
};

struct ZORAL_API IAMTimelineTrack : IUnknown {
  // Sources are kept in start order. Sources that overlap on one track are kept
  // as added (the read-back reports them: see platform/des/TimelineView.h).
  STDMETHOD(SrcAdd)(IAMTimelineObj* pSource) = 0;
  // The first source that starts at or after *pInOut; *pInOut becomes its stop.
  STDMETHOD(GetNextSrc)(IAMTimelineObj** ppSrc, REFERENCE_TIME* pInOut) = 0;
  STDMETHOD(GetSourcesCount)(LONG* pVal) = 0;
};

struct ZORAL_API IAMTimelineSrc : IUnknown {
  STDMETHOD(GetMediaTimes)(REFERENCE_TIME* pStart, REFERENCE_TIME* pStop) = 0;
  STDMETHOD(GetMediaTimes2)(REFTIME* pStart, REFTIME* pStop) = 0;
  STDMETHOD(SetMediaTimes)(REFERENCE_TIME Start, REFERENCE_TIME Stop) = 0;
  STDMETHOD(SetMediaTimes2)(REFTIME Start, REFTIME Stop) = 0;
  STDMETHOD(GetMediaName)(BSTR* pVal) = 0;
  STDMETHOD(SetMediaName)(BSTR newVal) = 0;
};

struct ZORAL_API IAMTimelineEffectable : IUnknown {
  // Priority -1, or the current count or more, appends; a smaller priority
  // inserts before the effect that has it.
  STDMETHOD(EffectInsBefore)(IAMTimelineObj* pFX, LONG priority) = 0;
  STDMETHOD(EffectGetCount)(LONG* pCount) = 0;
  STDMETHOD(GetEffect)(IAMTimelineObj** ppFx, LONG Which) = 0;
};

struct ZORAL_API IAMTimelineEffect : IUnknown {
  STDMETHOD(EffectGetPriority)(LONG* pVal) = 0;
};

struct ZORAL_API IAMTimelineTransable : IUnknown {
  // A transition that overlaps one already on the object is refused
  // (E_INVALIDARG); so is a change of times that would make one overlap.
  STDMETHOD(TransAdd)(IAMTimelineObj* pTrans) = 0;
  STDMETHOD(TransGetCount)(LONG* pCount) = 0;
  // The first transition that starts at or after *pInOut; *pInOut becomes its stop.
  STDMETHOD(GetNextTrans)(IAMTimelineObj** ppTrans, REFERENCE_TIME* pInOut) = 0;
};

struct ZORAL_API IAMTimelineTrans : IUnknown {
  STDMETHOD(GetSwapInputs)(BOOL* pVal) = 0;
  STDMETHOD(SetSwapInputs)(BOOL pVal) = 0;
};

// Reads what a media file holds. Only its video and audio streams count as
// output streams, in the order the file lists them.
struct ZORAL_API IMediaDet : IUnknown {
  STDMETHOD(get_OutputStreams)(LONG* pVal) = 0;
  STDMETHOD(get_CurrentStream)(LONG* pVal) = 0;
  STDMETHOD(put_CurrentStream)(LONG newVal) = 0;
  // MEDIATYPE_Video or MEDIATYPE_Audio.
  STDMETHOD(get_StreamType)(GUID* pVal) = 0;
  STDMETHOD(get_StreamTypeB)(BSTR* pVal) = 0;
  // Seconds.
  STDMETHOD(get_StreamLength)(double* pVal) = 0;
  STDMETHOD(get_Filename)(BSTR* pVal) = 0;
  // Opens the file (a path with '\' or '/' separators, in UTF-16). A file that
  // cannot be opened or read fails here.
  STDMETHOD(put_Filename)(BSTR newVal) = 0;
  STDMETHOD(get_StreamMediaType)(AM_MEDIA_TYPE* pVal) = 0;
  // Frames per second of a video stream.
  STDMETHOD(get_FrameRate)(double* pVal) = 0;
};

ZORAL_DEFINE_IID(IPropertySetter, "{AE9472BD-B0C3-11D2-8D24-00A0C9441E20}");
ZORAL_DEFINE_IID(IAMTimeline, "{78530B74-61F9-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineObj, "{78530B77-61F9-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineGroup, "{9EED4F00-B8A6-11D2-8023-00C0DF10D434}");
ZORAL_DEFINE_IID(IAMTimelineComp, "{EAE58536-622E-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineVirtualTrack, "{A8ED5F80-C2C7-11D2-8D39-00A0C9441E20}");
ZORAL_DEFINE_IID(IAMTimelineTrack, "{EAE58538-622E-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineSrc, "{78530B79-61F9-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineEffectable, "{EAE58537-622E-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineEffect, "{BCE0C264-622D-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineTransable, "{378FA386-622E-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IAMTimelineTrans, "{BCE0C265-622D-11D2-8CAD-00A024580902}");
ZORAL_DEFINE_IID(IMediaDet, "{65BD0710-24D2-4FF7-9324-ED2E5D3ABAFA}");

inline constexpr CLSID CLSID_AMTimeline = platform::Guid("{78530B75-61F9-11D2-8CAD-00A024580902}");
inline constexpr CLSID CLSID_AMTimelineGroup = platform::Guid("{F6D371E1-B8A6-11D2-8023-00C0DF10D434}");
inline constexpr CLSID CLSID_AMTimelineComp = platform::Guid("{74D2EC80-6233-11D2-8CAD-00A024580902}");
inline constexpr CLSID CLSID_AMTimelineTrack = platform::Guid("{8F6C3C50-897B-11D2-8CFB-00A0C9441E20}");
inline constexpr CLSID CLSID_AMTimelineSrc = platform::Guid("{78530B7A-61F9-11D2-8CAD-00A024580902}");
inline constexpr CLSID CLSID_AMTimelineTrans = platform::Guid("{74D2EC81-6233-11D2-8CAD-00A024580902}");
inline constexpr CLSID CLSID_AMTimelineEffect = platform::Guid("{74D2EC82-6233-11D2-8CAD-00A024580902}");
inline constexpr CLSID CLSID_PropertySetter = platform::Guid("{ADF95821-DED7-11D2-ACBE-0080C75E246E}");
inline constexpr CLSID CLSID_MediaDet = platform::Guid("{65BD0711-24D2-4FF7-9324-ED2E5D3ABAFA}");

// Classes the timeline only names: they stay class ids here.
inline constexpr CLSID CLSID_ColorSource = platform::Guid("{0CFDD070-581A-11D2-9EE6-006008039E37}");
inline constexpr CLSID CLSID_AudMixer = platform::Guid("{036A9790-C153-11D2-9EF7-006008039E37}");

// Errors of the media detector, as DirectShow reports them.
inline constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = MakeHr(0x80040240);
