#pragma once
// A block of keyframes that animates several named transform properties
// together: each keyframe holds a time and one value per property.
//
//   ParamKeyframes block({{"Scale", ParamKeyframes::kFloat}, {"Caption", ParamKeyframes::kString}});
//   block.AddJumpKeyframe(0, {1.0f, "start"});
//   block.AddInterpolatedKeyframe(1, {2.5f, "end"});
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/atl/atl.h"
#include "platform/base/types.h"

class ParamKeyframes {
 public:
  // Type codes of the properties. A property with any other code takes no
  // value and is never written.
  static constexpr char kInt = 'l';         // 32-bit integer, never mapped
  static constexpr char kFloat = 'f';       // mapped, then float or integer
  static constexpr char kDouble = 'd';      // mapped, then double or integer
  static constexpr char kString = 's';      // narrow text in the ANSI code page
  static constexpr char kWideString = 'S';  // wide text

  // One value handed to a keyframe. An integer property takes an integer; a
  // float or double property any number; a narrow-string property narrow
  // text; a wide-string property wide text.
  class Value {
   public:
    Value(LONG v) : v_(v) {}
    Value(float v) : v_(static_cast<double>(v)) {}
    Value(double v) : v_(v) {}
    Value(const char* v) : v_(std::string(v ? v : "")) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(const WCHAR* v) : v_(std::u16string(v ? v : u"")) {}
    Value(std::u16string v) : v_(std::move(v)) {}

   private:
    friend class ParamKeyframes;
    std::variant<LONG, double, std::string, std::u16string> v_;
  };

  // A keyframe's values are stored per type, in property order: the i-th
  // integer belongs to the i-th 'l' property, and so on; 's' and 'S' share
  // the string list.
  struct Keyframe {
    float time = 0;
    LONG interpolate = 0;  // 0: jump to the values; 1: ramp to them from the previous keyframe
    std::vector<LONG> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<CComBSTR> strings;
  };

  // Properties in the order given, each with its own type code.
  explicit ParamKeyframes(const std::vector<std::pair<std::string, char>>& properties);
  // Properties in the order given, all with `type`.
  ParamKeyframes(char type, const std::vector<std::string>& names);

  // Append a keyframe at `time` with one value per property that takes one,
  // in property order. Throws std::invalid_argument when the values do not
  // match the properties in number or kind.
  void AddJumpKeyframe(float time, const std::vector<Value>& values);
  void AddInterpolatedKeyframe(float time, const std::vector<Value>& values);

  // false: keyframe times are fractions of the node's span (0 its start, 1 its
  // end); true: seconds from the node's start. Set by the block's builders.
  void SetTimesInSeconds(bool seconds) { timesInSeconds_ = seconds; }
  bool TimesInSeconds() const { return timesInSeconds_; }

  const std::vector<char>& Codes() const { return codes_; }
  const std::vector<std::string>& Names() const { return names_; }
  const std::vector<Keyframe>& Keyframes() const { return keyframes_; }

 private:
  void Add(float time, LONG interpolate, const std::vector<Value>& values);

  std::vector<char> codes_;
  std::vector<std::string> names_;
  std::vector<Keyframe> keyframes_;
  bool timesInSeconds_ = false;
};
