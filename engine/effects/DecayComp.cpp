/*
 * DecayComp::Compose asks PickMusicEvents for events of the kind held in the low bits of flags_,
 * then appends one effect, one span and index -1 for each event, in the picker's order.
 */
#include "engine/effects/DecayComp.h"

#include <algorithm>

#include "engine/effects/PickMusicEvents.h"
#include "timeline/EffectParam.h"

namespace effects {

void DecayComp::Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList&, EffectList& effects,
                        SpanList& spans, SegmentIndexList& segmentIndices) {
  // Without candidates the picker is never called, so no jitter draws are made either.
  if (candidates_.empty()) return;
  std::vector<MusicEvent> events;
  PickMusicEvents(appInfo, flags_ & kEventKindMask, static_cast<float>(eventsPerMinute_), window_, events);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& candidate = CandidateFor(candidates_, flags_, i);
    // With the defaults of length 1 and attack 0, an event at 3 s gives the span 3 to 4; an attack
    // of 0.5 would give 2.5 to 3.5.
    float start = events[i].time - attackFraction_ * length_;
    // An event at 0.05 with the first segment starting at 0.3 gives 0.3 to 1.3, since the span
    // keeps its length.
    if (!segments.empty()) start = std::max(start, segments.front().start);
    effects.push_back(candidate ? std::shared_ptr<destl::EffectParam>(candidate->Clone()) : nullptr);
    spans.emplace_back(start, start + length_);
    segmentIndices.push_back(-1);
  }
}

}  // namespace effects
