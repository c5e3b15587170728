#pragma once
// A transfer curve maps a key (in practice the music intensity, 0 to 1) to a
// value: a sorted list of (key, value) points with distinct keys. The float
// curve interpolates linearly between its points; the string curve is a step
// that holds each value from its key up to the next key.
//
// Outside its points a curve answers with the nearest end point, and a key that
// is not a number gets the first point's value.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace constr {

// One point of a float curve as the styles' tables give it.
struct CurvePoint {
  float key;
  float value;
};

template <class T>
class TransferCurve {
 public:
  // Every float curve of the system interpolates; every string curve steps.
  explicit TransferCurve(bool interpolate = std::is_arithmetic_v<T>) : interpolate_(interpolate) {}
  virtual ~TransferCurve() = default;

  // False, leaving the curve as it was, for a key that the curve already has
  // (or that is not a number).
  bool AddPoint(float key, T value) {
    if (std::isnan(key)) return false;
    for (const auto& point : points_)
      if (point.first == key) return false;
    points_.emplace_back(key, std::move(value));
    std::stable_sort(points_.begin(), points_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
  }

  // False, leaving `value` untouched, when the curve has no points.
  bool Evaluate(float x, T& value) const {
    if (points_.empty()) return false;
    if (std::isnan(x)) {
      value = points_.front().second;
      return true;
    }
    auto after = std::find_if(points_.begin(), points_.end(), [x](const auto& p) { return p.first >= x; });
    if (after == points_.end()) {
      value = points_.back().second;
    } else if (after->first == x || after == points_.begin()) {
      value = after->second;
    } else {
      const auto& [x0, y0] = *(after - 1);
      const auto& [x1, y1] = *after;
      if constexpr (std::is_arithmetic_v<T>) {
        value = interpolate_ ? ((y1 - y0) * x + y0 * x1 - y1 * x0) / (x1 - x0) : y0;
      } else {
        value = y0;
      }
    }
    return true;
  }

  bool HasPoints() const { return !points_.empty(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(points_.size()); }

 private:
  std::vector<std::pair<float, T>> points_;
  bool interpolate_;
};

using FloatCurve = TransferCurve<float>;
using StringCurve = TransferCurve<std::string>;

// Adds each point of a style's table to `curve`; duplicate keys are dropped.
inline void AddPoints(FloatCurve& curve, std::span<const CurvePoint> points) {
  for (const CurvePoint& p : points) curve.AddPoint(p.key, p.value);
}

}  // namespace constr
