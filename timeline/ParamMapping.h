#pragma once
// How a number in an effect's own units (often 0 to 1) becomes the number its
// transform expects, optionally scaled by the output picture size, so that one
// effect description works at any output resolution.
#include "platform/base/types.h"

struct ParamMapping {
  // Mapping types.
  static constexpr LONG kIdentity = 0;
  static constexpr LONG kLinear = 1;
  static constexpr LONG kByWidth = 2;   // output bounds times the output width
  static constexpr LONG kByHeight = 3;  // ... times the output height
  static constexpr LONG kByArea = 4;    // ... times the square root of width x height

  LONG type = kIdentity;
  double inputMinimum = 0;
  double inputMaximum = 0;
  double outputMinimum = 0;
  double outputMaximum = 0;

  void Set(LONG type, double inputMinimum, double inputMaximum, double outputMinimum, double outputMaximum);
  // Scales the output bounds of a size-scaled mapping by the output frame's
  // width, height or root area. Done on a fresh copy for every value written.
  void Prepare(int width, int height, double rootArea);
  // Size-scaled mappings give pixel counts, written as 32-bit integers.
  bool IsIntegral() const;
  // The identity returns `value`; any other type maps the input range linearly
  // onto the output range. An empty input range gives the output minimum.
  double Apply(double value) const;
};

// A mapped value truncated toward zero to 32 bits. Not a number, or out of the
// 32-bit range, gives INT32_MIN, as the processor's conversion does, instead of
// undefined behaviour.
LONG TruncateToLong(double value);
