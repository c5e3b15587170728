#include "platform/dxtrans/PropertyValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace platform::dxtrans {
namespace {

std::optional<double> Number(const VARIANT& v) {
  switch (v.vt) {
    case VT_I4:
      return v.lVal;
    case VT_R4:
      return v.fltVal;
    case VT_R8:
      return v.dblVal;
    default:
      return std::nullopt;
  }
}

// A ramp between values of different types may leave the later one's range:
// integers saturate (NaN is 0), reals overflow to infinity.
LONG ToInteger(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<LONG>(std::clamp(std::nearbyint(x), double{INT32_MIN}, double{INT32_MAX}));
}
float ToFloat(double x) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max()) return x > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(x);
}

// `from` + (`to` − `from`) × `fraction`, in the type of `to`.
VARIANT Ramp(const VARIANT& to, double from, double target, double fraction) {
  const double ramped = from + (target - from) * fraction;
  VARIANT v;
  VariantInit(&v);
  v.vt = to.vt;
  if (to.vt == VT_I4)
    v.lVal = ToInteger(ramped);
  else if (to.vt == VT_R4)
    v.fltVal = ToFloat(ramped);
  else
    v.dblVal = ramped;
  return v;
}

}  // namespace

HRESULT PropertyValueAt(std::span<const DEXTER_VALUE> values, REFERENCE_TIME time, VARIANT* value) {
  if (!value) return E_POINTER;
  std::optional<std::size_t> current;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i].rt <= time) current = i;
  if (!current) return S_FALSE;
  const DEXTER_VALUE& held = values[*current];
  // The next value's time is still to come, so a ramp towards it is under way.
  if (*current + 1 < values.size()) {
    const DEXTER_VALUE& next = values[*current + 1];
    const auto from = Number(held.v);
    const auto to = Number(next.v);
    if (next.dwInterp == DEXTERF_INTERPOLATE && from && to) {
      const double fraction = (static_cast<double>(time) - static_cast<double>(held.rt)) /
                              (static_cast<double>(next.rt) - static_cast<double>(held.rt));
      *value = Ramp(next.v, *from, *to, fraction);
      return S_OK;
    }
  }
  return VariantCopy(value, &held.v);
}

}  // namespace platform::dxtrans
