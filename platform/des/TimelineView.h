#pragma once
// A read-back of a whole editing timeline as plain values, for tests and the
// command-line tools: every node with every field and every property value.
#include <string>
#include <vector>

#include "platform/des/des.h"

namespace platform::des {

// One timed value of a property.
struct PropertyValue {
  VARTYPE vt = VT_EMPTY;
  LONGLONG integer = 0;  // integer types, VT_ERROR and VT_BOOL (-1 true, 0 false)
  double real = 0;       // VT_R4 (widened) and VT_R8
  std::u16string text;   // VT_BSTR
  REFERENCE_TIME time = 0;
  bool interpolate = false;  // DEXTERF_INTERPOLATE: ramps from the previous value

  bool operator==(const PropertyValue&) const = default;
};

// One AddProp: a name and its values. A name added twice appears twice.
struct Property {
  std::u16string name;
  DISPID dispId = 0;
  std::vector<PropertyValue> values;

  bool operator==(const Property&) const = default;
};

// Two sources of one track whose spans overlap: their positions in the track's
// sources and the span they share.
struct SourceOverlap {
  size_t first = 0;
  size_t second = 0;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
};

// What one node holds apart from its children and properties. Each kind uses
// its own part; the other parts keep their initial values.
struct NodeFields {
  TIMELINE_MAJOR_TYPE type = TIMELINE_MAJOR_TYPE_GROUP;
  REFERENCE_TIME start = 0;
  REFERENCE_TIME stop = 0;
  LONG userId = 0;
  GUID subObject = GUID_NULL;

  // Groups.
  MediaType mediaType;
  double outputFps = 15.0;
  bool previewMode = true;
  int outputBuffering = 30;
  std::u16string groupName;

  // Sources.
  std::u16string mediaName;
  REFERENCE_TIME mediaStart = 0;
  REFERENCE_TIME mediaStop = 0;

  // Transitions.
  bool swapInputs = false;
};

struct NodeView : NodeFields {
  bool hasPropertySetter = false;
  std::vector<Property> properties;

  std::vector<NodeView> layers;         // groups and compositions: bottom layer first
  std::vector<NodeView> sources;        // tracks: in start order
  std::vector<NodeView> effects;        // in priority order
  std::vector<NodeView> transitions;    // in start order
  std::vector<SourceOverlap> overlaps;  // tracks: sources that overlap
};

struct TimelineView {
  double defaultFps = 0;
  std::vector<NodeView> groups;  // group 0 first
};

// Both throw std::invalid_argument for objects that are not this layer's.
ZORAL_API TimelineView ReadTimeline(IAMTimeline* timeline);
ZORAL_API NodeView ReadNode(IAMTimelineObj* node);
// Any property setter, read through GetProps.
ZORAL_API std::vector<Property> ReadProperties(IPropertySetter* setter);
// Every overlap of sources on one track anywhere in the timeline.
ZORAL_API std::vector<SourceOverlap> AllOverlaps(const TimelineView& view);

}  // namespace platform::des
