#pragma once
// One music section as laid on the movie's timeline: each point is (music time,
// timeline time) in seconds.
#include <cstdint>
#include <string>

#include "engine/HostDataRef.h"

struct MusicSectionRecord {
  FloatPair start{0.0f, 0.0f};
  FloatPair fadeInStart{0.0f, 0.0f};
  FloatPair fadeInEnd{0.0f, 0.0f};
  FloatPair fadeOutStart{0.0f, 0.0f};
  FloatPair fadeOutEnd{0.0f, 0.0f};
  float volume = 0.0f;  // the section's gain
  FloatPair end{0.0f, 0.0f};
  std::string name;  // the section's music file
  std::int32_t index = 0;   // the section's index in the music data
  std::int32_t userId = 0;  // given to the section's music clip
};
