#pragma once
// How many times a construction lays out its material.
#include <cmath>
#include <cstdint>
#include <limits>

namespace constr {

// Passes over the material that music of `musicLength` seconds needs: the
// least whole number not below music length / material length - 0.02, at
// least 1 (also when there is no material at all). A length that is not a
// number gives one pass, and a count beyond 32 bits stops at the largest
// 32-bit count.
inline std::int32_t PassesFor(float musicLength, float materialLength) {
  // No material: one pass, not a division by zero.
  if (!(materialLength > 0.0f)) return 1;
  const float passes = std::ceil(musicLength / materialLength - 0.02f);
  if (!(passes >= 1.0f)) return 1;
  if (passes >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(passes);
}

}  // namespace constr
