#pragma once
// What one construction accepts from the host. Outside these bounds the host's
// values would make a construction run for ever or grow without bound, so it
// ends with InvalidHostDataError (E_INVALIDARG) instead.
#include <cmath>
#include <string>

#include "engine/Exceptions.h"

namespace constr {

// Seconds: the longest music, material or media item a construction takes.
inline constexpr float kLongestHostLength = 86400.0f;

// Seconds: the longest virtual axis a construction lays out. A day of music
// over the material at the material factor 0.5 takes about two days of axis;
// twice that is never reached by consistent host data.
inline constexpr double kLongestVirtualAxis = 4.0 * kLongestHostLength;

// Throws InvalidHostDataError naming `what` unless `seconds` is a number in
// [0, kLongestHostLength].
inline void RequireHostLength(float seconds, const char* what) {
  if (!(seconds >= 0.0f && seconds <= kLongestHostLength))
    throw InvalidHostDataError(std::string(what) + " is not a length from 0 to a day: " + std::to_string(seconds));
}

}  // namespace constr
