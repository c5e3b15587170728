#include "timeline/TransKeyframe.h"

namespace {

template <class List, class Value, class SetFn, class AddFn>
bool WriteKeyframes(const List& list, const Value& defaultValue, SetFn set, AddFn add) {
  if (list.empty()) return false;
  if (list.size() == 1 && list.front().value == defaultValue) return true;
  set(list.front().value);
  for (auto k = list.begin() + 1; k != list.end(); ++k) add(*k);
  return true;
}

}  // namespace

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
