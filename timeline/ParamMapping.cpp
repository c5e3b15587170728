/*
 * Set stores the type and both ranges. Prepare multiplies only the output bounds, and only for the
 * three size-scaled types. Apply interpolates linearly. TruncateToLong turns results outside the
 * 32-bit range, or NaN, into the 32-bit minimum.
 */
#include "timeline/ParamMapping.h"

#include <limits>

void ParamMapping::Set(LONG newType, double inMin, double inMax, double outMin, double outMax) {
  type = newType;
  inputMinimum = inMin;
  inputMaximum = inMax;
  outputMinimum = outMin;
  outputMaximum = outMax;
}

void ParamMapping::Prepare(int width, int height, double rootArea) {
  if (!IsIntegral()) return;
  // With kByHeight at 720x576, an output range of 0..1 becomes 0..576.
  const double factor = type == kByWidth ? width : type == kByHeight ? height : rootArea;
  outputMinimum *= factor;
  outputMaximum *= factor;
}

bool ParamMapping::IsIntegral() const { return type == kByWidth || type == kByHeight || type == kByArea; }

double ParamMapping::Apply(double value) const {
  if (type == kIdentity) return value;
  // Guards against dividing by zero when both input bounds are equal.
  if (inputMaximum == inputMinimum) return outputMinimum;
  return outputMinimum + (value - inputMinimum) / (inputMaximum - inputMinimum) * (outputMaximum - outputMinimum);
}

LONG TruncateToLong(double value) {
  // Exactly the values whose truncation fits; false for NaN.
  constexpr double kBelow = -2147483649.0;
  constexpr double kAbove = 2147483648.0;
  if (!(value > kBelow && value < kAbove)) return std::numeric_limits<LONG>::min();
  return static_cast<LONG>(value);
}
