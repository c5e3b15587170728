/*
 * Builds and writes keyframe lists for int, float and string parameters. AppendKeyframe adds a
 * timed key, and a key at time 0 starts the list over. The write functions push a list into
 * ParamProperties, the first key as the base value and the rest as timed points, and leave out a
 * list that holds only its default value.
 */
#include "timeline/TransKeyframe.h"

#include "timeline/StringUtil.h"

namespace {

template <class Value>
void Append(std::vector<TransKeyframe<Value>>& list, Value value, float time, bool interpolate) {
  // A key at time 0 drops all earlier keys and never interpolates: keys at 0 and 1, then 0 again,
  // leave only the new key.
  if (time == 0.0f) {
    list.clear();
    list.push_back({false, 0, std::move(value)});
    return;
  }
  // Time goes from seconds to reference time; later keys are appended in call order, not sorted.
  list.push_back({interpolate, SecondsToRefTime(time), std::move(value)});
}

template <class List, class Value, class SetFn, class AddFn>
bool WriteKeyframes(const List& list, const Value& defaultValue, SetFn set, AddFn add) {
  // Empty: false and nothing written. A single key equal to the default: true, but nothing written
  // either.
  if (list.empty()) return false;
  if (list.size() == 1 && list.front().value == defaultValue) return true;
  set(list.front().value);
  for (auto k = list.begin() + 1; k != list.end(); ++k) add(*k);
  return true;
}

}  // namespace

void AppendKeyframe(IntKeyframes& list, LONG value, float time, bool interpolate) {
  Append(list, value, time, interpolate);
}

void AppendKeyframe(FloatKeyframes& list, float value, float time, bool interpolate) {
  Append(list, value, time, interpolate);
}

void AppendKeyframe(StringKeyframes& list, std::u16string_view value, float time, bool interpolate) {
  Append(list, std::u16string(value), time, interpolate);
}

bool WriteIntKeyframes(destl::ParamProperties& properties, std::u16string_view name, const IntKeyframes& list,
                       LONG defaultValue) {
  return WriteKeyframes(
      list, defaultValue, [&](LONG v) { properties.SetInt(name, v); },
      [&](const auto& k) { properties.AddInt(k.time, k.value, k.interpolate); });
}

bool WriteFloatKeyframes(destl::ParamProperties& properties, std::u16string_view name, const FloatKeyframes& list,
                         float defaultValue) {
  return WriteKeyframes(
      list, defaultValue, [&](float v) { properties.SetFloat(name, v); },
      [&](const auto& k) { properties.AddFloat(k.time, k.value, k.interpolate); });
}

bool WriteStringKeyframes(destl::ParamProperties& properties, std::u16string_view name, const StringKeyframes& list,
                          std::u16string_view defaultValue) {
  return WriteKeyframes(
      list, defaultValue, [&](std::u16string_view v) { properties.SetBstr(name, v); },
      [&](const auto& k) { properties.AddBstr(k.time, k.value, k.interpolate); });
}
