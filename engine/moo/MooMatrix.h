#pragma once
// The transforms a .moo file gives its keyframes and symbol elements. The moo
// transform interprets them when it plays the file; the engine only keeps them.
#include <array>
#include <cstdint>

// Scale, skew or rotation and translation, in the file's order.
struct MooMatrix {
  double scaleX = 1;
  double scaleY = 1;
  double rotate0 = 0;
  double rotate1 = 0;
  double translateX = 0;
  double translateY = 0;
};

// Per-channel multipliers and addends.
struct MooColourTransform {
  std::array<float, 4> multiply{};
  std::array<std::int32_t, 4> add{};
};
