#pragma once
// A track of a .moo file: a time span with keyframes and child tracks. The root
// track's span is the animation's duration.
#include <cstdint>
#include <vector>

#include "engine/moo/MooKeyframe.h"

struct MooTrack {
  std::uint32_t depth = 0;
  double begin = 0;
  double end = 0;
  std::vector<MooTrack> children;
  std::vector<MooKeyframe> keyframes;
};
