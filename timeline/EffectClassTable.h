#pragma once
// Which standard properties and which "Copyright" number each transform of the
// maker expects from a parameter set made from its class id alone.
#include <span>

#include "platform/base/guid.h"
#include "platform/base/types.h"

struct EffectClassRow {
  const CLSID* clsid;  // null only in the answer for a class without a row
  bool progress;       // send "Progress" 0 to 1 over the span
  bool progressStep;   // read by nothing
  bool duration;       // send "Duration" in seconds
  LONG copyright;      // sent as "Copyright"; -1: not sent
};

// The rows, searched in order.
std::span<const EffectClassRow> EffectClassTable();

// The first row for `clsid`; without one, every switch off and -1.
EffectClassRow LookupEffectClass(REFCLSID clsid);
