// Registers the editing services' classes in the process when the platform
// library loads, so CoCreateInstance finds them before the registry.
#include "platform/com/builtin.h"
#include "platform/des/MediaDet.h"
#include "platform/des/PropertySetter.h"
#include "platform/des/Timeline.h"

namespace platform::des {
namespace {

template <class T>
HRESULT CreateObject(IUnknown* outer, REFIID riid, void** ppv) {
  return com::CreateLayerObject<T>(outer, riid, ppv);
}

// A node created by class id is in no timeline, like one from CreateEmptyNode
// before it is inserted.
template <TIMELINE_MAJOR_TYPE Kind>
HRESULT CreateNodeObject(IUnknown* outer, REFIID riid, void** ppv) {
  return com::CreateLayerObject<TimelineNode>(outer, riid, ppv, Kind);
}

struct Registration {
  Registration() {
    using com::RegisterBuiltinClass;
    RegisterBuiltinClass(CLSID_AMTimeline, CreateObject<Timeline>);
    RegisterBuiltinClass(CLSID_PropertySetter, CreateObject<PropertySetter>);
    RegisterBuiltinClass(CLSID_MediaDet, CreateObject<MediaDet>);
    RegisterBuiltinClass(CLSID_AMTimelineGroup, CreateNodeObject<TIMELINE_MAJOR_TYPE_GROUP>);
    RegisterBuiltinClass(CLSID_AMTimelineComp, CreateNodeObject<TIMELINE_MAJOR_TYPE_COMPOSITE>);
    RegisterBuiltinClass(CLSID_AMTimelineTrack, CreateNodeObject<TIMELINE_MAJOR_TYPE_TRACK>);
    RegisterBuiltinClass(CLSID_AMTimelineSrc, CreateNodeObject<TIMELINE_MAJOR_TYPE_SOURCE>);
    RegisterBuiltinClass(CLSID_AMTimelineEffect, CreateNodeObject<TIMELINE_MAJOR_TYPE_EFFECT>);
    RegisterBuiltinClass(CLSID_AMTimelineTrans, CreateNodeObject<TIMELINE_MAJOR_TYPE_TRANSITION>);
  }
};
const Registration registration;

}  // namespace
}  // namespace platform::des
