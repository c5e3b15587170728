#pragma once
// Lays the candidates over whole segments in turn: segment d gets candidate
// d mod n, so an empty candidate leaves a gap in the cycle rather than
// shifting it (A, -, C over seven segments: A, -, C, A, -, C, A).
#include "engine/effects/Compositor.h"

namespace effects {

class FlatComp final : public Compositor {
 public:
  // Appends the candidate itself (shared, not copied) with the span and index
  // of its segment.
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;
};

}  // namespace effects
