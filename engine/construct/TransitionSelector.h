#pragma once
// Chooses the transition at every boundary between two segments, or a plain cut.
//
// Not built yet: both operations throw NotYetBuiltError.
#include <vector>

#include "engine/HostDataRef.h"
#include "engine/construct/WorkingLists.h"

namespace constr {

class TransitionSelector {
 public:
  TransitionSelector() = default;
  virtual ~TransitionSelector() = default;
  TransitionSelector(const TransitionSelector&) = delete;
  TransitionSelector& operator=(const TransitionSelector&) = delete;

  void SetSources(const HostDataRef<IMusicData>& music, const HostDataRef<IVideoData>& video);
  // Appends one entry per boundary of `segments` (empty for a cut) and may
  // adjust both lists.
  void AssignTransitions(ShotList& segments, ShotList& media, EffectList& transitions);
};

}  // namespace constr
