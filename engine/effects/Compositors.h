#pragma once
// The five compositors the engine owns, run in this order by the compositor
// step: pictures, flat effects over segments, decaying and one-off effects on
// musical events, effects over the whole movie.
//
// Not built yet: ImageComp, DecayComp and OneOffComp, whose Compose throws
// NotYetBuiltError.
#include "engine/effects/Compositor.h"
#include "engine/effects/FlatComp.h"
#include "engine/effects/GlobalComp.h"

namespace effects {

class ImageComp final : public Compositor {
 public:
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;
};

class DecayComp final : public Compositor {
 public:
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;
};

class OneOffComp final : public Compositor {
 public:
  void Compose(IZRAppInfo* appInfo, const ShotList& segments, const ShotList& media, EffectList& effects,
               SpanList& spans, SegmentIndexList& segmentIndices) override;
};

}  // namespace effects
