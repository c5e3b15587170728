/*
 * Gives ImageComp, DecayComp and OneOffComp a Compose that ignores every argument and throws
 * NotYetBuiltError carrying the qualified name of the method called.
 */
#include "engine/effects/Compositors.h"

#include "engine/NotYetBuilt.h"

namespace effects {

void ImageComp::Compose(IZRAppInfo*, const ShotList&, const ShotList&, EffectList&, SpanList&, SegmentIndexList&) {
  throw NotYetBuiltError("effects::ImageComp::Compose");
}

void DecayComp::Compose(IZRAppInfo*, const ShotList&, const ShotList&, EffectList&, SpanList&, SegmentIndexList&) {
  throw NotYetBuiltError("effects::DecayComp::Compose");
}

void OneOffComp::Compose(IZRAppInfo*, const ShotList&, const ShotList&, EffectList&, SpanList&, SegmentIndexList&) {
  throw NotYetBuiltError("effects::OneOffComp::Compose");
}

}  // namespace effects
