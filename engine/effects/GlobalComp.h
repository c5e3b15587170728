#pragma once
// Lays every candidate over the whole movie, from the start of the first
// segment to the end of the last, bound to no segment (index -1).
#include "engine/effects/Compositor.h"

namespace effects {

class GlobalComp final : public Compositor {
 public:
  // Appends each candidate itself, in order, empty ones included. Without
  // segments there is no movie to cover and nothing is appended.
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;
};

}  // namespace effects
