/*
 * Turns each picked music event into one effect span. The span uses the candidate chosen for that
 * event, starts at the event's time and lasts the impulse's own length.
 */
#include "engine/effects/OneOffComp.h"

#include "engine/effects/PickMusicEvents.h"
#include "timeline/ImpulseParam.h"

namespace effects {

void OneOffComp::Compose(IZRAppInfo* appInfo, const ShotList&, const ShotList&, EffectList& effects, SpanList& spans,
                         SegmentIndexList& segmentIndices) {
  // Returning here keeps CandidateFor from taking a modulo of zero candidates, and it also skips
  // the music read and its draws.
  if (candidates_.empty()) return;
  std::vector<MusicEvent> events;
  PickMusicEvents(appInfo, flags_ & kEventKindMask, static_cast<float>(eventsPerMinute_), kWindow, events);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto& candidate = CandidateFor(candidates_, flags_, i);
    const auto* impulse = dynamic_cast<const destl::ImpulseParam*>(candidate.get());
    const float length = impulse ? impulse->GetLength() : kDefaultLength;
    effects.push_back(candidate);
    spans.emplace_back(events[i].time, events[i].time + length);
    // One entry per event keeps the three output lists parallel.
    segmentIndices.push_back(-1);
  }
}

}  // namespace effects
