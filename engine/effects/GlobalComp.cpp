/*
 * Spans every candidate over one interval, read from the first and last segments only.
 */
#include "engine/effects/GlobalComp.h"

namespace effects {

void GlobalComp::Compose(IZRAppInfo*, const ShotList& segments, const ShotList&, EffectList& effects,
                         SpanList& spans, SegmentIndexList& segmentIndices) {
  if (segments.empty()) return;
  // Only the ends of the list are read, so any gap between segments is covered as well.
  const float start = segments.front().start;
  const float stop = segments.back().end;
  for (const auto& candidate : candidates_) {
    effects.push_back(candidate);
    spans.emplace_back(start, stop);
    segmentIndices.push_back(-1);
  }
}

}  // namespace effects
