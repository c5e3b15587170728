#pragma once
// One shot of the virtual video axis: a stretch of one item's media (a video
// range or a whole picture) and where it lies on the axis.
#include <cstdint>

namespace constr {

struct VideoShots {
  virtual ~VideoShots() = default;

  std::int32_t itemIndex = -1;  // the IVideoData item
  std::int32_t itemId = 0;      // the host's id of the item
  bool picture = false;
  float sourceStart = 0.0f;  // seconds in the item's media; 0 for a picture
  float sourceEnd = 0.0f;    // sourceStart + length
  float length = 0.0f;
  float virtualStart = 0.0f;  // seconds on the virtual axis
  float virtualEnd = 0.0f;    // virtualStart + length
};

}  // namespace constr
