#include "engine/construct/TransitionSelector.h"

#include "engine/NotYetBuilt.h"

namespace constr {

void TransitionSelector::SetSources(const HostDataRef<IMusicData>&, const HostDataRef<IVideoData>&) {
  throw NotYetBuiltError("constr::TransitionSelector::SetSources");
}

void TransitionSelector::AssignTransitions(ShotList&, ShotList&, EffectList&) {
  throw NotYetBuiltError("constr::TransitionSelector::AssignTransitions");
}

}  // namespace constr
