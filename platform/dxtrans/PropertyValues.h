#pragma once
// What a property's timed values give at one time, as the editing services
// apply a property setter to a transform frame by frame.
#include <span>

#include "platform/des/des.h"

namespace platform::dxtrans {

// The value in effect at `time` (relative to the node's start) among `values`
// (in time order): the last value whose time has come holds until the next
// value's time; a next value marked DEXTERF_INTERPOLATE instead ramps linearly
// towards it. Only numbers ramp (VT_I4, VT_R4, VT_R8; the ramp takes the later
// value's type, an integer rounded half to even); texts and anything else
// jump. S_OK with the value copied into the empty `value`, S_FALSE when no
// value's time has come yet, or the failure of the copy.
ZORAL_API HRESULT PropertyValueAt(std::span<const DEXTER_VALUE> values, REFERENCE_TIME time, VARIANT* value);

}  // namespace platform::dxtrans
