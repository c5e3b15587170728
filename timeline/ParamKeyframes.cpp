/*
 * Builds a keyframe block. The constructors fix the property names and type codes as parallel
 * vectors. Each added keyframe walks those codes in order, pairs every value-taking property with
 * the next supplied value, converts the value and appends it to that type's list. A wrong count or
 * kind throws before anything is stored.
 */
#include "timeline/ParamKeyframes.h"

#include <stdexcept>

namespace {

// Only these five codes consume a value. Any other code is skipped in Add, so it neither uses up a
// value nor gets one written.
bool TakesValue(char code) {
  return code == ParamKeyframes::kInt || code == ParamKeyframes::kFloat || code == ParamKeyframes::kDouble ||
         code == ParamKeyframes::kString || code == ParamKeyframes::kWideString;
}

[[noreturn]] void Mismatch(const std::string& name) {
  throw std::invalid_argument("keyframe value of the wrong kind for property \"" + name + "\"");
}

}  // namespace

ParamKeyframes::ParamKeyframes(const std::vector<std::pair<std::string, char>>& properties) {
  for (const auto& [name, code] : properties) {
    names_.push_back(name);
    codes_.push_back(code);
  }
}

// Fills codes_ with one copy of `type` per name, so both vectors have the same length.
ParamKeyframes::ParamKeyframes(char type, const std::vector<std::string>& names)
    : codes_(names.size(), type), names_(names) {}

void ParamKeyframes::AddJumpKeyframe(float time, const std::vector<Value>& values) { Add(time, 0, values); }

void ParamKeyframes::AddInterpolatedKeyframe(float time, const std::vector<Value>& values) { Add(time, 1, values); }

void ParamKeyframes::Add(float time, LONG interpolate, const std::vector<Value>& values) {
  Keyframe keyframe{time, interpolate, {}, {}, {}, {}};
  std::size_t next = 0;
  for (std::size_t p = 0; p < codes_.size(); ++p) {
    const char code = codes_[p];
    if (!TakesValue(code)) continue;
    // The values ran out before the properties did. For properties {l, s} and values {1}, the 's'
    // property finds next == 1 == size.
    if (next == values.size()) throw std::invalid_argument("too few keyframe values");
    const auto& v = values[next++].v_;
    const std::string& name = names_[p];
    if (code == kInt) {
      if (!std::holds_alternative<LONG>(v)) Mismatch(name);
      keyframe.ints.push_back(std::get<LONG>(v));
    } else if (code == kFloat || code == kDouble) {
      // Float and double properties also accept an integer. For example, Value(2) on an 'f'
      // property is stored as 2.0f.
      double number = 0;
      if (const auto* i = std::get_if<LONG>(&v))
        number = *i;
      else if (const auto* d = std::get_if<double>(&v))
        number = *d;
      else
        Mismatch(name);
      if (code == kFloat)
        keyframe.floats.push_back(static_cast<float>(number));
      else
        keyframe.doubles.push_back(number);
    } else if (code == kString) {
      if (!std::holds_alternative<std::string>(v)) Mismatch(name);
      keyframe.strings.emplace_back(std::get<std::string>(v).c_str());  // from the ANSI code page
    } else {
      if (!std::holds_alternative<std::u16string>(v)) Mismatch(name);
      keyframe.strings.emplace_back(std::u16string_view(std::get<std::u16string>(v)));
    }
  }
  // Leftover values are refused as well. For {l, s} with {1, "a", "b"}, next stops at 2 of 3.
  if (next != values.size()) throw std::invalid_argument("too many keyframe values");
  // The keyframe is appended only after every check has passed, so a throw leaves keyframes_
  // unchanged.
  keyframes_.push_back(std::move(keyframe));
}
