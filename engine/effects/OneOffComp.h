#pragma once
// Lays a brief impulse on each picked event of the host's second event list:
// a candidate drawn at random for each event, shared (not copied), over the
// candidate's own impulse length, bound to no segment (index -1).
#include <cstdint>

#include "engine/effects/Compositor.h"

namespace effects {

class OneOffComp final : public Compositor {
 public:
  // A candidate that is a destl::ImpulseParam lasts its own length; any other
  // lasts 0.2 s.
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;

  // How many events a minute get an impulse, at most.
  void SetEventsPerMinute(double rate) { eventsPerMinute_ = rate; }
  double GetEventsPerMinute() const { return eventsPerMinute_; }

 private:
  static constexpr float kWindow = 0.2f;         // seconds
  static constexpr float kDefaultLength = 0.2f;  // seconds

  std::int32_t flags_ = 0x109;  // the second event list, candidates at random
  double eventsPerMinute_ = 30.0;
};

}  // namespace effects
