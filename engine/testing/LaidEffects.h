#pragma once
// What tests of whole constructions share about the effects laid: candidates
// for the event compositors, and the class of a laid effect.
#include <memory>

#include "engine/effects/DecayComp.h"
#include "engine/effects/OneOffComp.h"
#include "timeline/EffectClsids.h"
#include "timeline/MPEffectParam.h"

// One candidate for each event compositor, so that the music's events get effects.
inline void AddEventCandidates(effects::DecayComp& decayComp, effects::OneOffComp& oneOffComp) {
  decayComp.AddCandidate(std::make_shared<MPEffectParam>(destl::clsids::kTransformAA478761, MPEffectParam::kEffect));
  oneOffComp.AddCandidate(std::make_shared<MPEffectParam>(destl::clsids::kTransform63D853E0, MPEffectParam::kEffect));
}

// The transform a laid effect names; GUID_NULL for other parameter sets.
inline const CLSID& ClassOf(const std::shared_ptr<destl::EffectParam>& effect) {
  static const CLSID kNone = GUID_NULL;
  const auto* param = dynamic_cast<const MPEffectParam*>(effect.get());
  return param ? param->GetClassId() : kNone;
}
