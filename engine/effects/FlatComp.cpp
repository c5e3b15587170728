/*
 * Gives each segment, in order, the candidate its index selects, with the segment's own span and
 * index.
 */
#include "engine/effects/FlatComp.h"

namespace effects {

void FlatComp::Compose(IZRAppInfo*, const ShotList& segments, const ShotList&, EffectList& effects, SpanList& spans,
                       SegmentIndexList& segmentIndices) {
  if (candidates_.empty()) return;
  for (std::size_t d = 0; d < segments.size(); ++d) {
    const auto& candidate = candidates_[d % candidates_.size()];
    // A null candidate appends nothing: A and null over three segments give indices 0 and 2.
    if (!candidate) continue;
    effects.push_back(candidate);
    spans.emplace_back(segments[d].start, segments[d].end);
    segmentIndices.push_back(static_cast<std::int32_t>(d));
  }
}

}  // namespace effects
