#pragma once
// Per-property keyframe lists: the parameter sets that keep one list per
// transform property fill them with AppendKeyframe and write each with the
// writer of its value type.
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"
#include "timeline/ParamProperties.h"

template <class Value>
struct TransKeyframe {
  bool interpolate = false;   // ramp to the value from the previous keyframe
  REFERENCE_TIME time = 0;    // 100-ns units from the node's start
  Value value{};
};

using IntKeyframes = std::vector<TransKeyframe<LONG>>;
using FloatKeyframes = std::vector<TransKeyframe<float>>;
using StringKeyframes = std::vector<TransKeyframe<std::u16string>>;

// Appends a keyframe at `time` seconds. A keyframe at exactly 0 starts the list
// afresh, as a jump.
void AppendKeyframe(IntKeyframes& list, LONG value, float time, bool interpolate);
void AppendKeyframe(FloatKeyframes& list, float value, float time, bool interpolate);
void AppendKeyframe(StringKeyframes& list, std::u16string_view value, float time, bool interpolate);

// Write a list as property `name`: the first value at time 0 (whatever its
// time), the later ones at their times. A single keyframe holding the default
// writes nothing, so the transform keeps its own default. False only for an
// empty list.
bool WriteIntKeyframes(destl::ParamProperties& properties, std::u16string_view name, const IntKeyframes& list,
                       LONG defaultValue);
bool WriteFloatKeyframes(destl::ParamProperties& properties, std::u16string_view name, const FloatKeyframes& list,
                         float defaultValue);
bool WriteStringKeyframes(destl::ParamProperties& properties, std::u16string_view name, const StringKeyframes& list,
                          std::u16string_view defaultValue);
