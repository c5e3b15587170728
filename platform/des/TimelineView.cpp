/*
 * Builds plain value snapshots of an editing timeline. ReadTimeline and ReadNode first check that
 * the COM pointer is one of this layer's objects. They then copy each node's fields, its
 * property-setter values and, recursively, its layers, sources, effects and transitions into
 * NodeView values. While a node is read, it records each pair of its own sources whose spans
 * overlap, and AllOverlaps gathers these records from every group and layer.
 */
#include "platform/des/TimelineView.h"

#include <algorithm>
#include <stdexcept>

#include "platform/des/PropertySetter.h"
#include "platform/des/Timeline.h"

namespace platform::des {
namespace {

// Flattens one VARIANT. The integer kinds, SCODE and VARIANT_BOOL go to integer, so VARIANT_TRUE
// is stored as -1. The two float kinds go to real and BSTR goes to text. Any other type keeps only
// vt, time and the interpolate flag.
PropertyValue ReadValue(const VARIANT& v, REFERENCE_TIME time, DWORD interp) {
  PropertyValue out;
  out.vt = v.vt;
  out.time = time;
  // interpolate is true only for DEXTERF_INTERPOLATE; any other dwInterp value reads as false.
  out.interpolate = interp == DEXTERF_INTERPOLATE;
  switch (v.vt) {
    case VT_I1: out.integer = v.cVal; break;
    case VT_UI1: out.integer = v.bVal; break;
    case VT_I2: out.integer = v.iVal; break;
    case VT_UI2: out.integer = v.uiVal; break;
    case VT_I4: out.integer = v.lVal; break;
    case VT_UI4: out.integer = v.ulVal; break;
    case VT_INT: out.integer = v.intVal; break;
    case VT_UINT: out.integer = v.uintVal; break;
    case VT_I8: out.integer = v.llVal; break;
    case VT_UI8: out.integer = static_cast<LONGLONG>(v.ullVal); break;
    case VT_ERROR: out.integer = v.scode; break;
    case VT_BOOL: out.integer = v.boolVal; break;
    case VT_R4: out.real = v.fltVal; break;
    case VT_R8: out.real = v.dblVal; break;
    case VT_BSTR:
      // A null BSTR leaves text empty, and SysStringLen keeps any embedded null characters.
      if (v.bstrVal) out.text.assign(v.bstrVal, SysStringLen(v.bstrVal));
      break;
    default: break;
  }
  return out;
}

// The layer's own setter read in place: the same properties ReadProperties
// gets, without GetProps copying every name and value first.
std::vector<Property> ReadOwnProperties(const PropertySetter& setter) {
  std::vector<Property> properties;
  properties.reserve(setter.properties().size());
  for (const auto& held : setter.properties()) {
    Property& property = properties.emplace_back();
    property.name = held.name;
    property.dispId = held.dispId;
    property.values.reserve(held.values.size());
    // Values keep the setter's stored order for each property.
    for (const auto& value : held.values) property.values.push_back(ReadValue(value.v.get(), value.rt, value.interp));
  }
  return properties;
}

// Copies the fields through NodeView's NodeFields base. It then reads properties in place when the
// setter is this layer's PropertySetter, and through GetProps otherwise.
NodeView ReadNode(const TimelineNode& node) {
  NodeView view;
  static_cast<NodeFields&>(view) = node.fields();
  if (IPropertySetter* setter = node.propertySetter()) {
    view.hasPropertySetter = true;
    const auto* own = dynamic_cast<const PropertySetter*>(setter);
    view.properties = own ? ReadOwnProperties(*own) : ReadProperties(setter);
  }
  // Each child list is read recursively into the matching view list, in stored order.
  for (const auto& [from, to] : {std::pair{&node.layers(), &view.layers}, std::pair{&node.sources(), &view.sources},
                                 std::pair{&node.effects(), &view.effects},
                                 std::pair{&node.transitions(), &view.transitions}})
    for (const auto& child : *from) to->push_back(ReadNode(*child.get()));

  // Each pair of sources is compared once, i before j. A pair overlaps when the later start lies
  // before the earlier stop: sources at 0 to 2 s and 1 to 3 s record {0, 1, 1 s, 2 s}, while 0 to
  // 2 s and 2 to 3 s only touch and record nothing.
  const auto& sources = view.sources;
  for (size_t i = 0; i < sources.size(); ++i) {
    for (size_t j = i + 1; j < sources.size(); ++j) {
      REFERENCE_TIME start = std::max(sources[i].start, sources[j].start);
      REFERENCE_TIME stop = std::min(sources[i].stop, sources[j].stop);
      if (start < stop) view.overlaps.push_back(SourceOverlap{i, j, start, stop});
    }
  }
  return view;
}

// Only layers are followed, so overlaps recorded under sources, effects or transitions are not
// gathered.
void CollectOverlaps(const NodeView& node, std::vector<SourceOverlap>& out) {
  out.insert(out.end(), node.overlaps.begin(), node.overlaps.end());
  for (const auto& layer : node.layers) CollectOverlaps(layer, out);
}

}  // namespace

// Returns an empty list for a null setter and throws runtime_error when GetProps fails. The values
// arrive as one flat array, with property i owning the next nValues entries, so next walks across
// all properties.
std::vector<Property> ReadProperties(IPropertySetter* setter) {
  std::vector<Property> properties;
  if (!setter) return properties;
  LONG count = 0;
  DEXTER_PARAM* params = nullptr;
  DEXTER_VALUE* values = nullptr;
  HRESULT hr = setter->GetProps(&count, &params, &values);
  if (FAILED(hr)) throw std::runtime_error("GetProps failed");
  const DEXTER_VALUE* next = values;
  // A negative count reserves nothing, and the loop then runs zero times.
  properties.reserve(static_cast<size_t>(std::max<LONG>(count, 0)));
  for (LONG i = 0; i < count; ++i) {
    Property& property = properties.emplace_back();
    if (params[i].Name) property.name.assign(params[i].Name, SysStringLen(params[i].Name));
    property.dispId = params[i].dispID;
    property.values.reserve(static_cast<size_t>(std::max<LONG>(params[i].nValues, 0)));
    for (LONG j = 0; j < params[i].nValues; ++j, ++next)
      property.values.push_back(ReadValue(next->v, next->rt, next->dwInterp));
  }
  // FreeProps gives back both arrays GetProps allocated, once every value has been copied.
  setter->FreeProps(count, params, values);
  return properties;
}

// Throws invalid_argument for null, or for any object TimelineNode::From does not accept.
NodeView ReadNode(IAMTimelineObj* node) {
  const TimelineNode* impl = node ? TimelineNode::From(node) : nullptr;
  if (!impl) throw std::invalid_argument("not a node of the layer's editing timeline");
  return ReadNode(*impl);
}

TimelineView ReadTimeline(IAMTimeline* timeline) {
  const Timeline* impl = timeline ? Timeline::From(timeline) : nullptr;
  if (!impl) throw std::invalid_argument("not the layer's editing timeline");
  TimelineView view;
  view.defaultFps = impl->defaultFps();
  // Groups are read in the timeline's order, each as a whole subtree.
  for (const auto& group : impl->groups()) view.groups.push_back(ReadNode(*group.get()));
  return view;
}

std::vector<SourceOverlap> AllOverlaps(const TimelineView& view) {
  std::vector<SourceOverlap> overlaps;
  for (const auto& group : view.groups) CollectOverlaps(group, overlaps);
  return overlaps;
}

}  // namespace platform::des
