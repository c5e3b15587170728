#pragma once
// Lays an effect of fixed length on each picked onset of the music: a fresh
// copy of a candidate per event, the candidates taken in turn, bound to no
// segment (index -1). No style gives it candidates, so it lays nothing unless
// one does.
#include <cstdint>

#include "engine/effects/Compositor.h"

namespace effects {

class DecayComp final : public Compositor {
 public:
  // Each event's effect starts the attack fraction of its length before the
  // event, but not before the first segment (without segments, at the
  // event's time), and lasts the length. An empty candidate gives an empty
  // entry.
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;

 private:
  std::int32_t flags_ = 0x106;  // onsets, candidates in event order
  double eventsPerMinute_ = 45.0;
  float window_ = 0.2f;          // seconds
  float length_ = 1.0f;          // seconds
  float attackFraction_ = 0.0f;  // 0 to 1
};

}  // namespace effects
